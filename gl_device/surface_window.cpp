#include "gl_device/surface_window.h"

#include <QExposeEvent>

#include "gl_device/gl_bench_device.h"

namespace gl_device {

SurfaceWindow::SurfaceWindow(GlBenchDevice& device) : m_device(device) {
  setSurfaceType(QSurface::OpenGLSurface);
}

void SurfaceWindow::exposeEvent(QExposeEvent*) {
  if (isExposed()) m_device.Represent();
}

QSurfaceFormat SurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // 2.1 compatibility: the quads are drawn from client memory, which a core context does
  // not allow.
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setOptions(QSurfaceFormat::DeprecatedFunctions | QSurfaceFormat::ResetNotification);
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);
  format.setSamples(0);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(0);  // never wait for the retrace
  return format;
}

}  // namespace gl_device
