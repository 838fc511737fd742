#pragma once

#include <QSurfaceFormat>
#include <QWindow>

class QExposeEvent;

namespace gl_device {

class GlBenchDevice;

// The native child window the surface presents into. Whenever the system asks for it to
// be painted (expose, uncover, restore, resize of the parent), the last frame is shown again.
class SurfaceWindow final : public QWindow {
 public:
  explicit SurfaceWindow(GlBenchDevice& device);

 protected:
  void exposeEvent(QExposeEvent*) override;

 private:
  GlBenchDevice& m_device;
};

// The format every surface and its context ask for: OpenGL 2.1 compatibility, no depth,
// stencil or multisampling, double-buffered, presenting without waiting for the retrace.
QSurfaceFormat SurfaceFormat();

}  // namespace gl_device
