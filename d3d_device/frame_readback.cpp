#include "d3d_device/d3d_bench_device.h"

// What is learnt of the surface after a run: the picture it shows and the display's rate.
namespace d3d_device {

std::vector<std::uint32_t> D3dBenchDevice::ReadPresentedFrame() {
  if (!m_open || !m_usable || !m_backBuffer) return {};
  D3DSURFACE_DESC description{};
  if (FAILED(m_backBuffer->GetDesc(&description))) return {};
  // 32-bit desktops only; a 16-bit back buffer is not read.
  const bool opaqueFormat = description.Format == D3DFMT_X8R8G8B8;
  if (!opaqueFormat && description.Format != D3DFMT_A8R8G8B8) return {};
  // The back buffer lives on the device: copied into main memory, then read.
  Microsoft::WRL::ComPtr<IDirect3DSurface9> copy;
  if (FAILED(m_device->CreateOffscreenPlainSurface(description.Width, description.Height,
                                                   description.Format, D3DPOOL_SYSTEMMEM,
                                                   &copy, nullptr)) ||
      FAILED(m_device->GetRenderTargetData(m_backBuffer.Get(), copy.Get()))) {
    return {};
  }
  D3DLOCKED_RECT locked{};
  if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return {};
  const int width = static_cast<int>(description.Width);
  const int height = static_cast<int>(description.Height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const std::uint32_t alpha = opaqueFormat ? 0xFF000000u : 0u;  // X8: the byte is unused
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(
        static_cast<const char*>(locked.pBits) + static_cast<std::ptrdiff_t>(row) * locked.Pitch);
    std::uint32_t* out = &pixels[static_cast<std::size_t>(row) * width];
    for (int column = 0; column < width; ++column) out[column] = line[column] | alpha;
  }
  copy->UnlockRect();
  return pixels;
}

double D3dBenchDevice::RefreshRateHz() {
  D3DDISPLAYMODE mode{};
  if (!m_d3d || FAILED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return 0.0;
  return static_cast<double>(mode.RefreshRate);  // 0 when the driver does not know it
}

}  // namespace d3d_device
