#include "d3d_device/d3d_bench_device.h"

#include <cstdio>
#include <utility>

#include "d3d_device/repaint_hook.h"
#include "encoding/cp1252_text.h"

// Making the device and its surface, and what it tells of itself.
namespace d3d_device {

using namespace encoding::literals;

D3dBenchDevice::D3dBenchDevice(std::function<HWND(int)> nativeWindow)
    : m_nativeWindow(std::move(nativeWindow)) {}

D3dBenchDevice::~D3dBenchDevice() { Release(); }

const seams::GraphicsApiTexts& D3dBenchDevice::ApiTexts() const {
  static constexpr seams::GraphicsApiTexts kTexts{
      "Direct3D 9",
      "Der Benchmark kann nicht starten, weil keine Direct3D-9-Zeichenfläche angelegt und "
      "auf dem Bildschirm gezeigt werden konnte. Prüfen Sie, ob ein Treiber für die "
      "Grafikkarte installiert ist (dxdiag nennt ihn)."_cp1252,
      "Um die Grafikkarte zu messen, installieren Sie ihren Treiber."_cp1252,
      "Das Direct3D-Gerät ging verloren und ließ sich nicht wiederherstellen; der "
      "Benchmark endet. Starten Sie ihn neu, wenn der Bildschirm wieder bereit ist."_cp1252,
      "Schalten Sie die vertikale Synchronisation in den 3D-Einstellungen der Systemsteuerung "
      "des Grafiktreibers ab (dort meist Vertikale Synchronisation oder VSync genannt)."_cp1252};
  return kTexts;
}

bool D3dBenchDevice::OpenSurface(int window, int x, int y, int width, int height) {
  if (m_open || width <= 0 || height <= 0) return false;
  HWND host = m_nativeWindow ? m_nativeWindow(window) : nullptr;
  if (host == nullptr || !IsWindow(host)) return false;
  // A window that is not shown would be measured blind.
  HWND topLevel = GetAncestor(host, GA_ROOT);
  if (topLevel == nullptr || !IsWindowVisible(topLevel)) return false;
  // The device is made at the first surface; the program makes only one.
  m_d3d = m_library.CreateDirect3D();
  if (!m_d3d) return false;
  m_width = width;
  m_height = height;
  // (x, y) of `host`'s client area, in the client area of the window presented into.
  POINT origin{x, y};
  MapWindowPoints(host, topLevel, &origin, 1);
  m_shownRect = {origin.x, origin.y, origin.x + width, origin.y + height};
  if (!CreateDevice(topLevel) || !AcquireFrameResources()) {
    Release();
    return false;
  }
  m_deviceWindow = topLevel;
  m_open = true;
  m_usable = true;
  ClearSurface(0);
  ApplyDefaultState();
  // A window that is painted again or changes its size shows the last frame again; a
  // window destroyed before the device takes the surface with it.
  m_repaint = std::make_unique<RepaintHook>(
      topLevel, [this] { Represent(); },
      [this] {
        m_open = false;
        m_deviceWindow = nullptr;
      });
  return true;
}

bool D3dBenchDevice::CreateDevice(HWND window) {
  D3DDISPLAYMODE mode{};
  if (FAILED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
  m_presentation = {};
  m_presentation.BackBufferWidth = static_cast<UINT>(m_width);
  m_presentation.BackBufferHeight = static_cast<UINT>(m_height);
  m_presentation.BackBufferFormat = mode.Format;  // the desktop's format
  m_presentation.BackBufferCount = 1;
  m_presentation.MultiSampleType = D3DMULTISAMPLE_NONE;
  m_presentation.MultiSampleQuality = 0;
  m_presentation.SwapEffect = D3DSWAPEFFECT_COPY;  // the back buffer survives presenting
  m_presentation.hDeviceWindow = window;
  m_presentation.Windowed = TRUE;
  m_presentation.EnableAutoDepthStencil = FALSE;
  m_presentation.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  m_presentation.FullScreen_RefreshRateInHz = 0;
  m_presentation.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  D3DCAPS9 caps{};
  if (FAILED(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) return false;
  // Either hardware or software vertex processing, never mixed; no FPU_PRESERVE, no
  // multithreading: the program runs on one thread, in single precision from here on.
  const DWORD vertexProcessing = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0
                                     ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                     : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  D3DPRESENT_PARAMETERS parameters = m_presentation;  // the call may write into it
  return SUCCEEDED(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                       vertexProcessing, &parameters, &m_device));
}

// What a device loses in a reset and gets again after it.
bool D3dBenchDevice::AcquireFrameResources() {
  if (FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_backBuffer))) {
    return false;
  }
  // Without event queries a hidden frame is finished by reading a pixel back instead.
  if (FAILED(m_device->CreateQuery(D3DQUERYTYPE_EVENT, &m_finished))) m_finished.Reset();
  return true;
}

seams::RendererInfo D3dBenchDevice::Renderer() {
  seams::RendererInfo info;
  D3DADAPTER_IDENTIFIER9 identifier{};
  if (!m_d3d || FAILED(m_d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
    return info;
  }
  info.renderer = encoding::Cp1252ToUtf8(encoding::Cp1252View::FromBytes(identifier.Description));
  // Windows's own software renderer, where no graphics card draws.
  info.softwareRenderer =
      info.renderer.find("Microsoft Basic Render Driver") != std::string::npos;
  const LARGE_INTEGER version = identifier.DriverVersion;
  info.version = std::to_string(HIWORD(version.HighPart)) + "." +
                 std::to_string(LOWORD(version.HighPart)) + "." +
                 std::to_string(HIWORD(version.LowPart)) + "." +
                 std::to_string(LOWORD(version.LowPart));
  if (identifier.Driver[0] != '\0') {
    info.vendor = encoding::Cp1252ToUtf8(encoding::Cp1252View::FromBytes(identifier.Driver));
  } else {
    char pciVendor[16];
    std::snprintf(pciVendor, sizeof pciVendor, "PCI 0x%04lX",
                  static_cast<unsigned long>(identifier.VendorId));
    info.vendor = pciVendor;
  }
  info.windowSystem = "win32/d3d9";
  info.swapInterval = 0;  // D3DPRESENT_INTERVAL_IMMEDIATE
  return info;
}

void D3dBenchDevice::Release() {
  m_repaint.reset();
  // Textures first, then the frame's resources and the device, last the interface object.
  for (auto& [number, texture] : m_textures) {
    if (texture.lockedBits != nullptr) texture.texture->UnlockRect(0);
  }
  m_textures.clear();
  if (m_device && m_sceneOpen) m_device->EndScene();
  m_sceneOpen = false;
  m_workCount.Reset();
  m_finished.Reset();
  m_backBuffer.Reset();
  m_device.Reset();
  // The client area no longer shows the surface: the window paints itself again.
  if (m_deviceWindow != nullptr && IsWindow(m_deviceWindow)) {
    InvalidateRect(m_deviceWindow, nullptr, TRUE);
  }
  m_deviceWindow = nullptr;
  m_d3d.Reset();
  m_open = false;
  m_usable = false;
}

}  // namespace d3d_device
