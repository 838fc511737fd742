#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_device/gl_bench_device.h"

#include <QOpenGLContext>

#include <chrono>
#include <thread>

// Losing the context and making it anew: a reset is detected before each use, waited out,
// and the context, its targets and textures are rebuilt from the kept texel copies.
namespace gl_device {

unsigned GlBenchDevice::ResetStatus() {
  return m_driverResetQuery != nullptr ? m_driverResetQuery() : GL_NO_ERROR;
}

// True when the context is fine or has been rebuilt; false when it is lost for good.
bool GlBenchDevice::HandleReset() {
  // Qt also marks a context invalid when it sees a reset while making it current.
  if (!m_lost && m_context && m_context->isValid() && ResetStatus() == GL_NO_ERROR) return true;
  // The context was reset. Its reset is complete once the status reads GL_NO_ERROR again;
  // asked every millisecond, it may take up to 32 ms by the millisecond clock.
  m_lost = true;
  using Clock = std::chrono::steady_clock;
  const auto start = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::now());
  while (ResetStatus() != GL_NO_ERROR) {
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::now());
    if (now - start >= std::chrono::milliseconds(kResetWaitMs)) {
      MarkLost();  // the driver still reports it reset after 32 ms
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kResetPollMs));
  }
  if (!Recover()) {
    MarkLost();  // a context could not be made anew
    return false;
  }
  return true;
}

// Nothing more is drawn: the context goes, and every presentation answers Lost from now on.
void GlBenchDevice::MarkLost() {
  m_usable = false;
  m_lost = true;
  ReleaseGl();
}

bool GlBenchDevice::Recover() {
  // A new context has an empty back buffer: the next frame fills it again.
  ReleaseGl();
  if (!CreateContext() || !CreateTargets()) return false;
  for (auto& [number, texture] : m_textures) {
    glGenTextures(1, &texture.glName);
    if (!AllocateTexture(texture)) return false;
    UploadTexture(texture);
  }
  m_lost = false;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace gl_device
