#include "gl_device/glx_query.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

namespace gl_device {
namespace {

bool HasExtension(Display* display, const char* name) {
  const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

bool GlxContextIsCurrent() { return glXGetCurrentContext() != nullptr; }

int GlxSwapInterval() {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (glXGetCurrentContext() == nullptr || display == nullptr || drawable == 0) return -1;
  if (HasExtension(display, "GLX_EXT_swap_control")) {
    unsigned int interval = 0;
    glXQueryDrawable(display, drawable, GLX_SWAP_INTERVAL_EXT, &interval);
    return static_cast<int>(interval);
  }
  if (HasExtension(display, "GLX_MESA_swap_control")) {
    const auto get = reinterpret_cast<PFNGLXGETSWAPINTERVALMESAPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXGetSwapIntervalMESA")));
    if (get != nullptr) return get();
  }
  return -1;
}

}  // namespace gl_device
