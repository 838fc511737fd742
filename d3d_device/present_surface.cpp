#include "d3d_device/d3d_bench_device.h"

// Presenting: the end of each frame, and the repaints that show the last frame again.
namespace d3d_device {

seams::Presentation D3dBenchDevice::PresentSurface() {
  // Without a surface, or with a device that could not be restored, nothing is drawn.
  if (!m_open || !m_usable || !RestoreIfLost()) return seams::Presentation::Lost;
  if (m_sceneOpen) {
    m_device->EndScene();
    m_sceneOpen = false;
  }
  const bool hidden = WindowHidden();
  Present();
  if (!m_usable) return seams::Presentation::Lost;
  // A frame with nothing on the screen to go to may be presented at once, its drawing still
  // queued: it is finished here, so a hidden frame costs what a shown one costs.
  if (!hidden) return seams::Presentation::Shown;
  FinishQueuedWork();
  return seams::Presentation::Hidden;
}

void D3dBenchDevice::Represent() {
  if (!m_open || !m_usable || m_sceneOpen) return;
  // Inside a window procedure nothing waits for a lost device: the next frame does that.
  if (m_device->TestCooperativeLevel() != D3D_OK) return;
  Present();
}

// The back buffer, unstretched, into its place in the window's client area. False when it
// was not shown.
bool D3dBenchDevice::Present() {
  const RECT source{0, 0, m_width, m_height};
  const HRESULT result = m_device->Present(&source, &m_shownRect, nullptr, nullptr);
  if (SUCCEEDED(result)) return true;
  // A device lost meanwhile is waited for and reset before the next frame is presented;
  // any other failure leaves a device that cannot present.
  if (result != D3DERR_DEVICELOST) MarkUnusable();
  return false;
}

// The virtual screen (all monitors): read afresh when asked, and every 256th present.
RECT D3dBenchDevice::VirtualScreen(bool fresh) {
  constexpr unsigned kPresentsPerRead = 256;
  if (fresh || m_presentsSinceScreenRead == 0 || m_presentsSinceScreenRead >= kPresentsPerRead) {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    m_virtualScreen = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    m_presentsSinceScreenRead = 0;
  }
  ++m_presentsSinceScreenRead;
  return m_virtualScreen;
}

// Minimised, not shown, or wholly off the virtual screen. A window off the screen as last
// read is checked against the screen as it is now, so that a grown screen is never missed.
bool D3dBenchDevice::WindowHidden() {
  if (!IsWindow(m_deviceWindow) || IsIconic(m_deviceWindow) || !IsWindowVisible(m_deviceWindow)) {
    return true;
  }
  RECT shown = m_shownRect;
  MapWindowPoints(m_deviceWindow, nullptr, reinterpret_cast<POINT*>(&shown), 2);
  RECT onScreen{};
  RECT screen = VirtualScreen(false);
  if (IntersectRect(&onScreen, &shown, &screen) != FALSE) return false;
  screen = VirtualScreen(true);
  return IntersectRect(&onScreen, &shown, &screen) == FALSE;
}

// Waits until the device has done everything queued so far.
void D3dBenchDevice::FinishQueuedWork() {
  if (m_finished && SUCCEEDED(m_finished->Issue(D3DISSUE_END))) {
    // S_FALSE while the work is still going on; a lost device answers with an error.
    while (m_finished->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    return;
  }
  // Reading a pixel of the back buffer waits for the drawing into it just as well.
  D3DLOCKED_RECT locked{};
  RECT pixel{0, 0, 1, 1};
  if (m_backBuffer && SUCCEEDED(m_backBuffer->LockRect(&locked, &pixel, D3DLOCK_READONLY))) {
    m_backBuffer->UnlockRect();
  }
}

}  // namespace d3d_device
