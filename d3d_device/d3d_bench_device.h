#pragma once

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "d3d_device/d3d9_library.h"
#include "seams/graphics_device.h"

namespace d3d_device {

class RepaintHook;

// The drawing surface on Direct3D 9: a windowed device that presents into the client area
// of the program's window, copy swap effect (the back buffer keeps its content after
// presenting), no depth buffer, immediate presentation. Textures live in the managed pool,
// so they survive a device reset unchanged. A device that cannot be reset is given up, and
// every presentation answers Lost from then on.
//
// The device window is the top-level window itself, not a child window in it: under Wine a
// device on a child window draws and reads back right but never reaches the X screen, while
// the same device on the top-level window is seen; on Windows both work alike.
class D3dBenchDevice final : public seams::GraphicsDevice {
 public:
  // `nativeWindow(window)` gives the HWND of the toolkit's window number (null when there
  // is none).
  explicit D3dBenchDevice(std::function<HWND(int)> nativeWindow);
  ~D3dBenchDevice() override;
  D3dBenchDevice(const D3dBenchDevice&) = delete;
  D3dBenchDevice& operator=(const D3dBenchDevice&) = delete;

  bool OpenSurface(int window, int x, int y, int width, int height) override;
  seams::RendererInfo Renderer() override;
  const seams::GraphicsApiTexts& ApiTexts() const override;
  bool CreateTexture(int texture, int width, int height) override;
  std::span<std::uint32_t> LockTexture(int texture) override;
  void UnlockTexture(int texture) override;
  void ClearSurface(std::uint32_t colour) override;
  bool BeginQuadPass(bool bilinear) override;
  void DrawQuad(int texture, int x, int y, int width, int height,
                std::uint8_t opacity) override;
  void EndQuadPass() override;
  seams::Presentation PresentSurface() override;
  bool BeginWorkCount() override;
  std::optional<seams::WorkCount> EndWorkCount() override;
  std::vector<std::uint32_t> ReadPresentedFrame() override;
  double RefreshRateHz() override;
  std::string Compositor() override { return {}; }  // Windows composes every window itself

  // Shows the last presented frame again (paint, size change); not a frame.
  void Represent();

  // A lost device is asked again every kLostPollMs until it can be reset or is ready; after
  // kLostWaitMs it is given up (ms, by the millisecond clock).
  static constexpr int kLostWaitMs = 32;
  static constexpr int kLostPollMs = 1;

  // How long EndWorkCount waits for the count before it gives up (ms): far longer than one
  // frame takes even on a slow, busy machine.
  static constexpr int kWorkCountWaitMs = 10000;

 private:
  struct Texture {
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    int width = 0;
    int height = 0;
    // After the first fill: the texels as the texture holds them (0xAARRGGBB, row by row,
    // `width` per row). While a lock is open on a texture whose rows are not `width`
    // texels apart: the rows handed out, written through at unlock.
    std::vector<std::uint32_t> texels;
    std::uint32_t* lockedBits = nullptr;  // the locked level while a lock is open
    int lockedPitch = 0;                  // bytes from one locked row to the next
    bool filled = false;                  // `texels` holds the texture's content
  };
  // Pre-transformed, lit and textured (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
  struct QuadVertex {
    float x, y, z, rhw;     // pixels; pixel centres on integer coordinates
    std::uint32_t colour;   // 0xAARRGGBB
    float u, v;             // 0..1 across the texture
  };
  static_assert(sizeof(QuadVertex) == 28);
  static constexpr DWORD kQuadVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  bool CreateDevice(HWND window);
  bool AcquireFrameResources();
  void ApplyDefaultState();
  bool WriteTexels(Texture& texture, const std::uint32_t* texels);
  bool RestoreIfLost();
  bool ResetDevice();
  void MarkUnusable();
  bool Present();
  bool WindowHidden();
  RECT VirtualScreen(bool fresh);
  void FinishQueuedWork();
  void Release();

  std::function<HWND(int)> m_nativeWindow;

  D3d9Library m_library;  // before every Direct3D object: it goes after them
  Microsoft::WRL::ComPtr<IDirect3D9> m_d3d;
  Microsoft::WRL::ComPtr<IDirect3DDevice9> m_device;
  Microsoft::WRL::ComPtr<IDirect3DSurface9> m_backBuffer;
  Microsoft::WRL::ComPtr<IDirect3DQuery9> m_finished;  // an event query: the queued work done
  // An occlusion query counting one frame's samples, between BeginWorkCount and EndWorkCount.
  Microsoft::WRL::ComPtr<IDirect3DQuery9> m_workCount;
  D3DPRESENT_PARAMETERS m_presentation{};  // kept for a reset with the same parameters
  std::unique_ptr<RepaintHook> m_repaint;
  HWND m_deviceWindow = nullptr;  // the top-level window the device presents into
  RECT m_shownRect{};             // where the back buffer goes in its client area
  // The virtual screen as last read, and the presents since: reading it costs a round trip
  // to the window server per value under some systems, so it is read again only now and then.
  RECT m_virtualScreen{};
  unsigned m_presentsSinceScreenRead = 0;
  int m_width = 0;
  int m_height = 0;
  std::map<int, Texture> m_textures;
  QuadVertex m_vertices[4]{};
  bool m_open = false;
  bool m_usable = false;  // false once the device failed and could not be restored
  bool m_sceneOpen = false;
};

}  // namespace d3d_device
