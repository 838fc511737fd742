#include "gl/driver_stand_in.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

bool g_nearestForLinear = false;
int g_texelUploads = 0;

// The driver's own entry point behind the stand-in.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace driver_stand_in {

void SampleNearestForLinear(bool nearest) { g_nearestForLinear = nearest; }
int TexelUploads() { return g_texelUploads; }
void ResetTexelUploads() { g_texelUploads = 0; }

}  // namespace driver_stand_in

// Declared by GL/gl.h with C linkage; the program's definition comes before libGL's.
void GLAPIENTRY glTexParameteri(GLenum target, GLenum name, GLint value) {
  using Function = void (*)(GLenum, GLenum, GLint);
  static const auto next = Next<Function>("glTexParameteri");
  if (g_nearestForLinear && value == GL_LINEAR &&
      (name == GL_TEXTURE_MAG_FILTER || name == GL_TEXTURE_MIN_FILTER)) {
    value = GL_NEAREST;
  }
  next(target, name, value);
}

void GLAPIENTRY glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                GLsizei height, GLenum format, GLenum type,
                                const GLvoid* pixels) {
  using Function = void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                            const GLvoid*);
  static const auto next = Next<Function>("glTexSubImage2D");
  ++g_texelUploads;
  next(target, level, x, y, width, height, format, type, pixels);
}
