// A stand-in for a hardware driver's name: preloaded into the program (LD_PRELOAD), it
// answers glGetString(GL_RENDERER) with "Stand-in GPU" and passes every other query to the
// driver. The drawing stays the driver's; only the name the program reports and judges
// changes, so a test on a software rasteriser sees the program as on a graphics card.
#include <GL/gl.h>
#include <dlfcn.h>

namespace {

constexpr char kRendererName[] = "Stand-in GPU";

using GetString = const GLubyte* (*)(GLenum);

GetString NextGetString() {
  static const auto next = reinterpret_cast<GetString>(dlsym(RTLD_NEXT, "glGetString"));
  return next;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const GLubyte* glGetString(GLenum name) {
  if (name == GL_RENDERER) return reinterpret_cast<const GLubyte*>(kRendererName);
  const GetString next = NextGetString();
  return next != nullptr ? next(name) : nullptr;
}
