// bare_d3d9_loop: the yardstick for the Windows program's run loop. Plain Win32 and Direct3D 9
// in one file, nothing shared with the program. It draws the benchmark's scene with the same
// per-frame work and does what a run loop must do around it, nothing more:
//   - a 512 x 512 client area on a fixed-size top-level window, which is also the device
//     window (under Wine a device on a child window reads back right but shows black);
//   - a windowed device, copy swap, immediate presentation, no depth buffer;
//   - a managed 1024 x 1024 A8R8G8B8 texture of random opaque colours, filled once;
//   - per frame: clear, the quad-pass state, 100 times (bind the texture, draw a pre-transformed
//     512 x 512 quad from main memory), the default state, EndScene, Present; then one clock
//     reading, the progress title ("bare_d3d9_loop - NN %") and one PeekMessage with PM_REMOVE,
//     dispatched. Escape or a close request ends the loop without a figure.
//
//   bare_d3d9_loop.exe SECONDS
//
// stdout, one line: "bare_d3d9_loop: 9.87 fps". The figure is made as the program makes its
// own: every 20 frames a sample of the mean milliseconds per frame of those 20 frames; the
// figure is 1000 / (mean of the samples); frames after the last complete block do not count,
// and a run without one block gives "NaN". stderr: the adapter, frame and sample counts, and
// a line when the first frame's picture is wrong (every pixel must be the mean of its 2 x 2
// texels within +-1). The picture check's own time is taken off the clock.
// Exit codes: 0 a figure (or NaN) was printed, 1 bad arguments, 2 no window or device,
// 3 stopped by Escape or a close request.
#include <d3d9.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

constexpr int kClientSize = 512;     // pixels, the window's client area and the quad
constexpr UINT kTextureSize = 1024;  // texels per side
constexpr int kDrawsPerFrame = 100;
constexpr int kFramesPerSample = 20;
constexpr char kName[] = "bare_d3d9_loop";

// Pre-transformed, coloured, one set of texture coordinates: D3DFVF_XYZRHW | D3DFVF_DIFFUSE |
// D3DFVF_TEX1, 28 bytes.
struct QuadVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Pixel centres lie on integer coordinates in Direct3D 9: corners at -0.5 make the quad cover
// pixels 0..511 exactly and put every pixel centre between two texel rows and columns.
constexpr float kEdge = kClientSize - 0.5f;
constexpr QuadVertex kQuad[4] = {
    {-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
    {kEdge, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f},
    {-0.5f, kEdge, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f},
    {kEdge, kEdge, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f},
};

// A GUI program has no console; under Wine its standard handles are the redirected files
// of the shell that started it. Without them, the parent's console if there is one.
void WriteLine(DWORD stream, const std::string& text) {
  HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    AttachConsole(ATTACH_PARENT_PROCESS);
    handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  }
  const std::string line = std::string(kName) + ": " + text + "\n";
  DWORD written = 0;
  WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void Note(const std::string& text) { WriteLine(STD_ERROR_HANDLE, text); }

std::string Hex(uint32_t value) {
  char digits[16] = {};
  auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return "0x" + std::string(digits, end);
}

[[noreturn]] void Fail(const std::string& what, HRESULT result) {
  Note(what + " failed (" + Hex(static_cast<uint32_t>(result)) + ")");
  std::exit(2);
}

void Check(HRESULT result, const char* what) {
  if (FAILED(result)) Fail(what, result);
}

// Milliseconds since an arbitrary origin, from the performance counter.
double NowMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / ticksPerMs;
}

// Set by the window procedure: Escape or a close request on the window.
bool& StopRequested() {
  static bool stop = false;
  return stop;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      StopRequested() = true;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) StopRequested() = true;
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the device covers the whole client area
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

struct WindowCloser {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

// A titled, fixed-size window with a kClientSize square client area, centred on the screen.
OwnedWindow OpenWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = "BareD3D9Loop";
  if (RegisterClassA(&windowClass) == 0) Fail("RegisterClassA", HRESULT_FROM_WIN32(GetLastError()));

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT outer = {0, 0, kClientSize, kClientSize};
  AdjustWindowRect(&outer, style, FALSE);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  OwnedWindow window(CreateWindowExA(0, windowClass.lpszClassName, kName, style,
                                     left < 0 ? 0 : left, top < 0 ? 0 : top, width, height, nullptr,
                                     nullptr, instance, nullptr));
  if (!window) Fail("CreateWindowExA", HRESULT_FROM_WIN32(GetLastError()));
  ShowWindow(window.get(), SW_SHOW);
  UpdateWindow(window.get());
  return window;
}

// A windowed HAL device on the window: back buffer of the client area's size in the desktop's
// format, copy swap, no vertical-retrace wait, no depth buffer.
ComPtr<IDirect3DDevice9> OpenDevice(IDirect3D9& d3d, HWND window,
                                    D3DPRESENT_PARAMETERS& parameters) {
  RECT client = {};
  if (!GetClientRect(window, &client)) Fail("GetClientRect", HRESULT_FROM_WIN32(GetLastError()));
  D3DDISPLAYMODE mode = {};
  Check(d3d.GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), "GetAdapterDisplayMode");
  D3DCAPS9 caps = {};
  Check(d3d.GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), "GetDeviceCaps");

  parameters = {};
  parameters.BackBufferWidth = static_cast<UINT>(client.right);
  parameters.BackBufferHeight = static_cast<UINT>(client.bottom);
  parameters.BackBufferFormat = mode.Format;
  parameters.BackBufferCount = 1;
  parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
  parameters.SwapEffect = D3DSWAPEFFECT_COPY;
  parameters.hDeviceWindow = window;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = FALSE;
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  const bool hardwareVertices = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  const DWORD flags =
      hardwareVertices ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  ComPtr<IDirect3DDevice9> device;
  Check(d3d.CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags, &parameters, &device),
        "CreateDevice");

  D3DADAPTER_IDENTIFIER9 adapter = {};
  d3d.GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter);
  Note(std::string("adapter \"") + adapter.Description + "\", back buffer " +
       std::to_string(parameters.BackBufferWidth) + "x" +
       std::to_string(parameters.BackBufferHeight) + ", " +
       (hardwareVertices ? "hardware" : "software") + " vertex processing");
  return device;
}

// The managed texture, every texel an opaque random colour; returns the texels (A8R8G8B8,
// row by row) as a reference for the picture check.
std::vector<uint32_t> FillNoise(IDirect3DTexture9& texture) {
  std::mt19937 random(GetCurrentThreadId() ^ GetTickCount());
  std::vector<uint32_t> texels(kTextureSize * kTextureSize);
  for (uint32_t& texel : texels) texel = 0xFF000000u | static_cast<uint32_t>(random() >> 8);

  D3DLOCKED_RECT locked = {};
  Check(texture.LockRect(0, &locked, nullptr, 0), "LockRect (texture)");
  for (UINT y = 0; y < kTextureSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
    std::copy_n(texels.begin() + y * kTextureSize, kTextureSize, row);
  }
  Check(texture.UnlockRect(0), "UnlockRect (texture)");
  return texels;
}

// The settings the device starts each frame's quads with and returns to after them.
void SetPassState(IDirect3DDevice9& device) {
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Check(device.SetFVF(kQuadFvf), "SetFVF");
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Refused or ignored on a device that is not mixed-mode; issued because the scene's
  // per-frame work includes it.
  device.SetSoftwareVertexProcessing(TRUE);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
}

void SetDefaultState(IDirect3DDevice9& device) {
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetSoftwareVertexProcessing(FALSE);
  device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device.SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
}

void DrawFrame(IDirect3DDevice9& device, IDirect3DTexture9& texture, const RECT& source) {
  Check(device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0), "Clear");
  Check(device.BeginScene(), "BeginScene");
  SetPassState(device);
  for (int i = 0; i < kDrawsPerFrame; ++i) {
    device.SetTexture(0, &texture);
    Check(device.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(QuadVertex)),
          "DrawPrimitiveUP");
  }
  SetDefaultState(device);
  device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  Check(device.EndScene(), "EndScene");
  Check(device.Present(&source, nullptr, nullptr, nullptr), "Present");
}

// True when every channel of pixel is within 1 of the mean of the four texels.
bool MatchesTexelMean(uint32_t pixel, const uint32_t* top, const uint32_t* bottom) {
  for (int shift = 0; shift < 24; shift += 8) {
    auto channel = [shift](uint32_t value) { return static_cast<int>((value >> shift) & 0xFF); };
    const int sum = channel(top[0]) + channel(top[1]) + channel(bottom[0]) + channel(bottom[1]);
    if (std::abs(4 * channel(pixel) - sum) > 4) return false;
  }
  return true;
}

// Compares every pixel (i, j) of a locked 32-bit picture with the texels (2i..2i+1, 2j..2j+1);
// returns an empty text when all match, else how many differ and the first of them.
std::string ComparePicture(const D3DLOCKED_RECT& locked, UINT width, UINT height,
                           const std::vector<uint32_t>& texels) {
  long bad = 0;
  std::string first;
  for (UINT j = 0; j < height; ++j) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                        j * locked.Pitch);
    for (UINT i = 0; i < width; ++i) {
      const uint32_t* top = &texels[(2 * j) * kTextureSize + 2 * i];
      const uint32_t* bottom = top + kTextureSize;
      if (MatchesTexelMean(row[i], top, bottom)) continue;
      if (bad++ == 0) {
        first = "pixel (" + std::to_string(i) + ", " + std::to_string(j) + ") is " +
                Hex(row[i] & 0xFFFFFF) + ", expected the mean of " + Hex(top[0]) + " " +
                Hex(top[1]) + " " + Hex(bottom[0]) + " " + Hex(bottom[1]);
      }
    }
  }
  if (bad == 0) return {};
  return std::to_string(bad) + " of " + std::to_string(width * height) +
         " pixels off by more than 1; " + first;
}

// Reads the back buffer (kept by the copy swap) and checks it against the texture; says on
// stderr when the picture is wrong.
void CheckPicture(IDirect3DDevice9& device, const D3DPRESENT_PARAMETERS& parameters,
                  const std::vector<uint32_t>& texels) {
  const D3DFORMAT format = parameters.BackBufferFormat;
  if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8) {
    Note("picture not checked: back buffer format " + std::to_string(format) + " is not 32-bit");
    return;
  }
  const UINT width = parameters.BackBufferWidth;
  const UINT height = parameters.BackBufferHeight;
  ComPtr<IDirect3DSurface9> backBuffer;
  ComPtr<IDirect3DSurface9> copy;
  Check(device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), "GetBackBuffer");
  Check(
      device.CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
      "CreateOffscreenPlainSurface");
  Check(device.GetRenderTargetData(backBuffer.Get(), copy.Get()), "GetRenderTargetData");
  D3DLOCKED_RECT locked = {};
  Check(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), "LockRect (copy)");
  // Only the quad's 512 x 512 pixels have texels under them.
  const std::string fault = ComparePicture(locked, std::min<UINT>(width, kClientSize),
                                           std::min<UINT>(height, kClientSize), texels);
  copy->UnlockRect();
  if (!fault.empty()) Note("first frame's picture is wrong: " + fault);
}

void ShowProgress(HWND window, double elapsedMs, double durationMs) {
  const double percent = std::min(elapsedMs * 100.0 / durationMs, 100.0);
  char digits[24] = {};
  auto end = std::to_chars(digits, digits + sizeof digits, std::llrint(percent)).ptr;
  const std::string title = std::string(kName) + " - " + std::string(digits, end) + " %";
  SetWindowTextA(window, title.c_str());
}

// Handles what the new window has queued (its first paint and activation) before the clock
// starts.
void DrainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) {
    DispatchMessageA(&message);
  }
}

// One message at most, dispatched to its window; false on WM_QUIT.
bool PollOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return true;
  if (message.message == WM_QUIT) return false;
  DispatchMessageA(&message);
  return true;
}

// Positive whole seconds, or 0.
int ParseSeconds(const char* text) {
  int value = 0;
  const char* end = text + std::char_traits<char>::length(text);
  auto [rest, error] = std::from_chars(text, end, value);
  return (error == std::errc() && rest == end && value > 0) ? value : 0;
}

std::string FormatFps(double fps) {
  if (!std::isfinite(fps)) return "NaN";
  char digits[32] = {};
  auto end = std::to_chars(digits, digits + sizeof digits, fps, std::chars_format::fixed, 2).ptr;
  return std::string(digits, end);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc == 2 ? ParseSeconds(argv[1]) : 0;
  if (seconds == 0) {
    Note("usage: bare_d3d9_loop.exe SECONDS (a positive whole number)");
    return 1;
  }
  const double durationMs = seconds * 1000.0;

  OwnedWindow window = OpenWindow();
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) Fail("Direct3DCreate9", E_FAIL);
  D3DPRESENT_PARAMETERS parameters = {};
  ComPtr<IDirect3DDevice9> device = OpenDevice(*d3d.Get(), window.get(), parameters);
  SetDefaultState(*device.Get());
  ComPtr<IDirect3DTexture9> texture;
  Check(device->CreateTexture(kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                              &texture, nullptr),
        "CreateTexture");
  const std::vector<uint32_t> texels = FillNoise(*texture.Get());
  const RECT source = {0, 0, static_cast<LONG>(parameters.BackBufferWidth),
                       static_cast<LONG>(parameters.BackBufferHeight)};
  DrainMessages();

  std::vector<float> samples;  // ms per frame, mean of one block of 20 frames
  double runStartMs = NowMs();
  double lastSampleMs = runStartMs;
  long frames = 0;
  double elapsedMs = 0.0;
  do {
    DrawFrame(*device.Get(), *texture.Get(), source);
    ++frames;
    const double nowMs = NowMs();
    elapsedMs = nowMs - runStartMs;
    ShowProgress(window.get(), elapsedMs, durationMs);
    if (frames % kFramesPerSample == 0) {
      samples.push_back(static_cast<float>((nowMs - lastSampleMs) / kFramesPerSample));
      lastSampleMs = nowMs;
    }
    if (frames == 1) {
      // The check is no part of the loop: the clock stands still while it runs.
      const double checkStartMs = NowMs();
      CheckPicture(*device.Get(), parameters, texels);
      const double pausedMs = NowMs() - checkStartMs;
      runStartMs += pausedMs;
      lastSampleMs += pausedMs;
    }
    if (!PollOneMessage() || StopRequested()) {
      Note("stopped after " + std::to_string(frames) + " frames: no figure");
      return 3;
    }
  } while (elapsedMs < durationMs);

  double sum = 0.0;
  for (float sample : samples) sum += sample;
  const double fps = samples.empty() ? NAN : 1000.0 / (sum / static_cast<double>(samples.size()));
  Note(std::to_string(frames) + " frames in " + std::to_string(std::lround(elapsedMs)) + " ms, " +
       std::to_string(samples.size()) + " samples");
  WriteLine(STD_OUTPUT_HANDLE, FormatFps(fps) + " fps");
  return 0;
}
