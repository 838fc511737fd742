#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_device/gl_bench_device.h"

#include <QOpenGLContext>

#include <cstring>

#include "qt_toolkit/x11_display.h"

// What is learnt about the surface after a run: the picture it shows, the refresh rate of
// the output under it and the compositing manager presenting it.
namespace gl_device {

std::vector<std::uint32_t> GlBenchDevice::ReadBackBuffer() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(m_width) * m_height);
  if (!m_open || !m_context) return pixels;
  m_context->makeCurrent(m_window);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<std::uint32_t> bottomUp(pixels.size());
  glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  for (int row = 0; row < m_height; ++row) {
    std::memcpy(&pixels[static_cast<std::size_t>(row) * m_width],
                &bottomUp[static_cast<std::size_t>(m_height - 1 - row) * m_width],
                static_cast<std::size_t>(m_width) * sizeof(std::uint32_t));
  }
  return pixels;
}

std::vector<std::uint32_t> GlBenchDevice::ReadPresentedFrame() {
  if (!m_open || !m_usable || m_lost || !m_context || !m_window) return {};
  return ReadBackBuffer();
}

double GlBenchDevice::RefreshRateHz() {
  if (!m_container) return 0.0;
  // The output under the centre of the surface, in the root window's device pixels.
  const QPoint centre = m_container->mapToGlobal(QPoint(m_width / 2, m_height / 2));
  const qreal ratio = m_container->devicePixelRatioF();
  return qt_toolkit::RefreshRateAt(qRound(centre.x() * ratio), qRound(centre.y() * ratio));
}

std::string GlBenchDevice::Compositor() { return qt_toolkit::CompositingManagerName(); }

std::string GlBenchDevice::CompositorStartedMeanwhile() {
  return m_compositors != nullptr ? m_compositors->TakeStarted() : std::string();
}

WId GlBenchDevice::SurfaceWindowId() const { return m_window != nullptr ? m_window->winId() : 0; }

}  // namespace gl_device
