// bare_glx_loop: the yardstick for the program's frame loop. Plain Xlib + GLX, no toolkit,
// and a GL path of its own: a two-stage GLSL program (pixel positions mapped in the vertex
// stage, texture times colour in the fragment stage), texels uploaded as RGBA bytes,
// generic vertex attributes read from client memory.
//
// Per frame it does the work the benchmark's frame does:
//   - one clear of a 512 x 512 RGBA8 renderbuffer;
//   - the pass state: blending on (source alpha, one minus source alpha), the program,
//     bilinear filtering on the texture;
//   - 100 x (texture bind + a 4-vertex strip from client memory) covering all 512 x 512 pixels
//     of the 1024 x 1024 texture;
//   - the state back to its default (nearest filtering, no program);
//   - one presentation: the renderbuffer blitted to the window, then a swap.
// After the first frame it reads the renderbuffer back and checks that every pixel is the
// mean of its 2 x 2 texels (within 1 per channel); a loop that draws something else measures
// nothing and says so.
//
//   bare_glx_loop SECONDS
//   bare_glx_loop --frames N    exactly N frames, no timing (for instruction counts)
//
// stdout: "fps=<frames per second> frames=<n> seconds=<s>"
// stderr: the renderer, and "first_frame_ms=<ms>": from entering main to the first frame
//         having been swapped and finished.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPixels = 512;     // window and renderbuffer side
constexpr int kTexels = 1024;    // texture side
constexpr int kDraws = 100;      // quads per frame

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Die(const char* message) {
  std::fprintf(stderr, "bare_glx_loop: %s\n", message);
  std::exit(1);
}

// One corner: position in pixels (y downwards), texture coordinate, colour bytes R, G, B, A.
struct Corner {
  float px, py;
  float s, t;
  std::uint8_t rgba[4];
};
static_assert(sizeof(Corner) == 20);

constexpr char kVertexStage[] = R"(#version 120
uniform vec2 pixelToClip;   // 2 / width, 2 / height
attribute vec2 pixel;
attribute vec2 texel;
attribute vec4 tint;
varying vec2 uv;
varying vec4 shade;
void main() {
  uv = texel;
  shade = tint;
  gl_Position = vec4(pixel.x * pixelToClip.x - 1.0, 1.0 - pixel.y * pixelToClip.y, 0.0, 1.0);
}
)";

constexpr char kFragmentStage[] = R"(#version 120
uniform sampler2D image;
varying vec2 uv;
varying vec4 shade;
void main() {
  gl_FragColor = texture2D(image, uv) * shade;
}
)";

GLuint Stage(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "bare_glx_loop: shader: %s\n", log);
    std::exit(1);
  }
  return shader;
}

// Attribute slots fixed before linking.
enum : GLuint { kPixelSlot = 0, kTexelSlot = 1, kTintSlot = 2 };

GLuint Program() {
  const GLuint program = glCreateProgram();
  glAttachShader(program, Stage(GL_VERTEX_SHADER, kVertexStage));
  glAttachShader(program, Stage(GL_FRAGMENT_SHADER, kFragmentStage));
  glBindAttribLocation(program, kPixelSlot, "pixel");
  glBindAttribLocation(program, kTexelSlot, "texel");
  glBindAttribLocation(program, kTintSlot, "tint");
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) Die("program does not link");
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "pixelToClip"), 2.0f / kPixels, 2.0f / kPixels);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  glUseProgram(0);
  return program;
}

// xorshift: any opaque random colours will do; the check below uses the same bytes.
std::vector<std::uint8_t> NoiseBytes() {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kTexels) * kTexels * 4);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<std::uint8_t>(state >> 8);
    bytes[i + 1] = static_cast<std::uint8_t>(state >> 16);
    bytes[i + 2] = static_cast<std::uint8_t>(state >> 24);
    bytes[i + 3] = 255;
  }
  return bytes;
}

struct Gl {
  GLuint program = 0;
  GLuint texture = 0;
  GLuint target = 0;       // framebuffer
  GLuint targetColour = 0; // its RGBA8 renderbuffer
};

void Frame(Display* display, Window window, const Gl& gl) {
  glBindFramebuffer(GL_FRAMEBUFFER, gl.target);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(gl.program);
  glEnableVertexAttribArray(kPixelSlot);
  glEnableVertexAttribArray(kTexelSlot);
  glEnableVertexAttribArray(kTintSlot);
  glBindTexture(GL_TEXTURE_2D, gl.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  Corner strip[4];
  for (int draw = 0; draw < kDraws; ++draw) {
    const float edge = static_cast<float>(kPixels);
    strip[0] = {0.0f, 0.0f, 0.0f, 0.0f, {255, 255, 255, 255}};
    strip[1] = {edge, 0.0f, 1.0f, 0.0f, {255, 255, 255, 255}};
    strip[2] = {0.0f, edge, 0.0f, 1.0f, {255, 255, 255, 255}};
    strip[3] = {edge, edge, 1.0f, 1.0f, {255, 255, 255, 255}};
    glBindTexture(GL_TEXTURE_2D, gl.texture);
    glVertexAttribPointer(kPixelSlot, 2, GL_FLOAT, GL_FALSE, sizeof(Corner), &strip[0].px);
    glVertexAttribPointer(kTexelSlot, 2, GL_FLOAT, GL_FALSE, sizeof(Corner), &strip[0].s);
    glVertexAttribPointer(kTintSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Corner),
                          strip[0].rgba);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glDisableVertexAttribArray(kPixelSlot);
  glDisableVertexAttribArray(kTexelSlot);
  glDisableVertexAttribArray(kTintSlot);
  glUseProgram(0);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.target);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, kPixels, kPixels, 0, 0, kPixels, kPixels, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glXSwapBuffers(display, window);

  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

// Every pixel (x, y), counted from the top, must be the mean of texels 2x..2x+1, 2y..2y+1.
void CheckPicture(const Gl& gl, const std::vector<std::uint8_t>& texels) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPixels) * kPixels * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.target);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kPixels, kPixels, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  long wrong = 0;
  for (int y = 0; y < kPixels; ++y) {
    const std::uint8_t* row = &pixels[static_cast<std::size_t>(kPixels - 1 - y) * kPixels * 4];
    for (int x = 0; x < kPixels; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            sum += texels[(static_cast<std::size_t>(2 * y + dy) * kTexels + 2 * x + dx) * 4 + c];
          }
        }
        if (std::abs(row[x * 4 + c] - (sum + 2) / 4) > 1) {
          ++wrong;
          break;
        }
      }
    }
  }
  if (glGetError() != GL_NO_ERROR) Die("GL error during the first frame");
  if (wrong != 0) {
    std::fprintf(stderr, "bare_glx_loop: %ld of %d pixels are not their 2x2 texel mean\n", wrong,
                 kPixels * kPixels);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double entered = Now();
  const bool framesOnly = argc == 3 && std::strcmp(argv[1], "--frames") == 0;
  char* end = nullptr;
  errno = 0;
  const char* number = framesOnly ? argv[2] : argc == 2 ? argv[1] : "";
  const double seconds = std::strtod(number, &end);
  if ((argc != 2 && !framesOnly) || errno != 0 || end == number || *end != '\0' ||
      !(seconds > 0.0)) {
    std::fprintf(stderr, "usage: bare_glx_loop SECONDS | --frames N (positive numbers)\n");
    return 2;
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Die("no X display");
  const int screen = DefaultScreen(display);
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, None};
  XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
  if (visual == nullptr) Die("no double-buffered RGB visual");
  XSetWindowAttributes windowAttributes{};
  windowAttributes.colormap =
      XCreateColormap(display, RootWindow(display, screen), visual->visual, AllocNone);
  windowAttributes.event_mask = StructureNotifyMask | ExposureMask;
  const Window window = XCreateWindow(
      display, RootWindow(display, screen), 0, 0, kPixels, kPixels, 0, visual->depth,
      InputOutput, visual->visual, CWColormap | CWEventMask, &windowAttributes);
  XStoreName(display, window, "bare_glx_loop");
  GLXContext context = glXCreateContext(display, visual, nullptr, True);
  if (context == nullptr) Die("no GLX context");
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == Expose) break;
  }
  glXMakeCurrent(display, window, context);
  std::fprintf(stderr, "GL_RENDERER=%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  Gl gl;
  gl.program = Program();
  const std::vector<std::uint8_t> texels = NoiseBytes();
  glGenTextures(1, &gl.texture);
  glBindTexture(GL_TEXTURE_2D, gl.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexels, kTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  glGenRenderbuffers(1, &gl.targetColour);
  glBindRenderbuffer(GL_RENDERBUFFER, gl.targetColour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kPixels, kPixels);
  glGenFramebuffers(1, &gl.target);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.target);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            gl.targetColour);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Die("renderbuffer target incomplete");
  }
  glViewport(0, 0, kPixels, kPixels);

  Frame(display, window, gl);
  glFinish();
  std::fprintf(stderr, "first_frame_ms=%.1f\n", (Now() - entered) * 1000.0);
  XStoreName(display, window, "bare_glx_loop: first frame");  // seen by benchmarks/first-frame
  XFlush(display);
  CheckPicture(gl, texels);

  if (framesOnly) {
    for (long frame = 1; frame < static_cast<long>(seconds); ++frame) Frame(display, window, gl);
    glFinish();
    return 0;
  }
  long frames = 0;
  const double start = Now();
  double elapsed = 0.0;
  do {
    Frame(display, window, gl);
    ++frames;
    elapsed = Now() - start;
  } while (elapsed < seconds);
  std::printf("fps=%.3f frames=%ld seconds=%.3f\n", static_cast<double>(frames) / elapsed, frames,
              elapsed);
  std::fflush(stdout);

  glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, context);
  XDestroyWindow(display, window);
  XFree(visual);
  XCloseDisplay(display);
  return 0;
}
