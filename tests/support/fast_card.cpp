// A stand-in for a graphics card many times faster than the software rasteriser: preloaded
// into the program (LD_PRELOAD), it carries out only every 100th glDrawArrays call, as
// drop_draws.cpp does, except while a GL_SAMPLES_PASSED query counts a frame's work, when
// every draw is carried out. The scene's 100 opaque quads leave the same picture either way,
// and the frame the program counts after a run holds all its work, so the program sees an
// undisturbed run with many blocks of frames: what the tests of the plain results dialog need
// where llvmpipe draws fewer than 20 frames a second.
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

namespace {

constexpr unsigned kKeepOneIn = 100;

using DrawArrays = void (*)(GLenum, GLint, GLsizei);
using BeginQuery = void (*)(GLenum, GLuint);
using EndQuery = void (*)(GLenum);

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool g_counting = false;  // a GL_SAMPLES_PASSED query is open

}  // namespace

extern "C" __attribute__((visibility("default"))) void glBeginQuery(GLenum target, GLuint id) {
  static const auto next = Next<BeginQuery>("glBeginQuery");
  if (target == GL_SAMPLES_PASSED) g_counting = true;
  if (next != nullptr) next(target, id);
}

extern "C" __attribute__((visibility("default"))) void glEndQuery(GLenum target) {
  static const auto next = Next<EndQuery>("glEndQuery");
  if (target == GL_SAMPLES_PASSED) g_counting = false;
  if (next != nullptr) next(target);
}

extern "C" __attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first,
                                                                     GLsizei count) {
  static const auto next = Next<DrawArrays>("glDrawArrays");
  static unsigned calls = 0;
  if (!g_counting && calls++ % kKeepOneIn != 0) return;
  if (next != nullptr) next(mode, first, count);
}
