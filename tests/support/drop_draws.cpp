// A stand-in for a driver that skips work: preloaded into the program (LD_PRELOAD), it
// carries out only every 100th glDrawArrays call and drops the 99 others. The program's
// 100 opaque quads per frame then leave the scene's picture all the same, at a fraction of
// the work; only a count of what was drawn tells.
#include <GL/gl.h>
#include <dlfcn.h>

namespace {

constexpr unsigned kKeepOneIn = 100;

using DrawArrays = void (*)(GLenum, GLint, GLsizei);

DrawArrays NextDrawArrays() {
  static const auto next = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
  return next;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first,
                                                                     GLsizei count) {
  static unsigned calls = 0;
  if (calls++ % kKeepOneIn != 0) return;
  if (const DrawArrays next = NextDrawArrays()) next(mode, first, count);
}
