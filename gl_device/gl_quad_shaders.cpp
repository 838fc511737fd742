#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_device/gl_quad_shaders.h"

namespace gl_device {
namespace {

// The colour bytes arrive as B, G, R, A (the little-endian 0xAARRGGBB word) and are put in
// order here: plain normalised bytes are what every OpenGL 2.0 driver reads, while a BGRA
// attribute size would need an extension.
constexpr char kVertexSource[] = R"(#version 110
uniform vec2 pixelScale;
attribute vec4 position;
attribute vec4 colour;
attribute vec2 texCoord;
varying vec4 tint;
varying vec2 uv;
void main() {
  gl_Position = vec4(position.xy * pixelScale + vec2(-1.0, 1.0), 0.0, 1.0);
  tint = colour.bgra;
  uv = texCoord;
}
)";

constexpr char kModulateSource[] = R"(#version 110
uniform sampler2D image;
varying vec4 tint;
varying vec2 uv;
void main() {
  gl_FragColor = texture2D(image, uv) * tint;
}
)";

constexpr char kReplaceSource[] = R"(#version 110
uniform sampler2D image;
varying vec2 uv;
void main() {
  gl_FragColor = texture2D(image, uv);
}
)";

GLuint CompileStage(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  if (shader == 0) return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkProgram(GLuint vertexStage, const char* fragmentSource, int width, int height) {
  const GLuint fragmentStage = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
  if (fragmentStage == 0) return 0;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertexStage);
  glAttachShader(program, fragmentStage);
  glBindAttribLocation(program, kPositionSlot, "position");
  glBindAttribLocation(program, kColourSlot, "colour");
  glBindAttribLocation(program, kTexCoordSlot, "texCoord");
  glLinkProgram(program);
  glDeleteShader(fragmentStage);  // goes with the program
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(program);
    return 0;
  }
  // Pixels (y downwards) to clip space: x' = 2x / w - 1, y' = 1 - 2y / h.
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "pixelScale"), 2.0f / static_cast<float>(width),
              -2.0f / static_cast<float>(height));
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  glUseProgram(0);
  return program;
}

}  // namespace

bool CreateQuadShaders(int width, int height, QuadShaders& shaders) {
  shaders = {};
  const GLuint vertexStage = CompileStage(GL_VERTEX_SHADER, kVertexSource);
  if (vertexStage == 0) return false;
  shaders.modulate = LinkProgram(vertexStage, kModulateSource, width, height);
  shaders.replace = LinkProgram(vertexStage, kReplaceSource, width, height);
  glDeleteShader(vertexStage);
  if (shaders.modulate == 0 || shaders.replace == 0) {
    glDeleteProgram(shaders.modulate);
    glDeleteProgram(shaders.replace);
    shaders = {};
    return false;
  }
  return true;
}

}  // namespace gl_device
