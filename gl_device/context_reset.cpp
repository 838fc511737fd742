#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_device/gl_bench_device.h"

#include <QOpenGLContext>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "encoding/message_line.h"

// Losing the context and making it anew: a reset is detected before each use, waited out,
// and the context, its targets and textures are rebuilt from the kept texel copies.
namespace gl_device {

using namespace encoding::literals;

unsigned GlBenchDevice::ResetStatus() {
  if (m_resetQueryOverride) return m_resetQueryOverride();
  return m_driverResetQuery != nullptr ? m_driverResetQuery() : GL_NO_ERROR;
}

// True when the context is fine or has been rebuilt; false when the surface is unusable.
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
      MarkUnusable("der Treiber meldet ihn nach 32 ms noch immer als zurückgesetzt"_cp1252);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kResetPollMs));
  }
  if (!Recover()) {
    MarkUnusable("er ließ sich nicht neu anlegen"_cp1252);
    return false;
  }
  return true;
}

void GlBenchDevice::MarkUnusable(encoding::Cp1252View why) {
  m_usable = false;
  const encoding::Cp1252String text =
      "Der OpenGL-Kontext ging verloren ("_cp1252 + why +
      "). Ab jetzt wird kein Bild mehr gezeigt und die Messwerte sagen nichts mehr aus. Beenden "
      "Sie den Benchmark und starten Sie ihn neu."_cp1252;
  encoding::WriteMessageLine(m_warnings, text);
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
