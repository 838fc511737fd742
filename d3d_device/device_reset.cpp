#include <chrono>

#include "d3d_device/d3d_bench_device.h"

// A lost device: waited for, reset with the same presentation parameters, or given up.
namespace d3d_device {

// True when the device is ready to present, at once or after a reset; false when it has
// been marked unusable.
bool D3dBenchDevice::RestoreIfLost() {
  HRESULT level = m_device->TestCooperativeLevel();
  if (level == D3D_OK) return true;
  using Clock = std::chrono::steady_clock;
  const auto start = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::now());
  for (;;) {
    if (level == D3D_OK) return true;
    if (level == D3DERR_DEVICENOTRESET) {
      if (ResetDevice()) return true;
      MarkUnusable();
      return false;
    }
    // An internal driver error, or anything but a lost device, is not waited for.
    if (level != D3DERR_DEVICELOST) {
      MarkUnusable();
      return false;
    }
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::now());
    if (now - start >= std::chrono::milliseconds(kLostWaitMs)) {
      MarkUnusable();
      return false;
    }
    Sleep(kLostPollMs);
    level = m_device->TestCooperativeLevel();
  }
}

// Everything in the default pool goes before the reset; the managed textures stay as they
// are, and every pipeline setting is the device's default again afterwards.
bool D3dBenchDevice::ResetDevice() {
  if (m_sceneOpen) m_device->EndScene();
  m_sceneOpen = false;
  m_workCount.Reset();
  m_finished.Reset();
  m_backBuffer.Reset();
  D3DPRESENT_PARAMETERS parameters = m_presentation;  // the call may write into it
  if (FAILED(m_device->Reset(&parameters)) || !AcquireFrameResources()) return false;
  ApplyDefaultState();
  return true;
}

// Nothing more is drawn: every presentation answers Lost from now on.
void D3dBenchDevice::MarkUnusable() { m_usable = false; }

}  // namespace d3d_device
