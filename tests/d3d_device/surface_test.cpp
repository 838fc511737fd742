// The Direct3D 9 surface on a real top-level window: what one frame puts into the back buffer
// and onto the screen, clipping on a small surface, hidden frames, repainting, the texels'
// round trip, and the lost device waited for, reset or given up.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bench/object_numbers.h"
#include "bench/run_notes.h"
#include "bench/test_scene.h"
#include "bench/work_count.h"
#include "d3d_device/d3d_bench_device.h"

namespace {

using namespace encoding::literals;

constexpr int kWindowNumber = 0;
constexpr char kWindowClass[] = "D3dDeviceTestWindow";

// Dispatches the window messages that arrive within `ms` milliseconds.
void Pump(int ms = 100) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(5);
  } while (GetTickCount() - start < static_cast<DWORD>(ms));
}

// A titled window with a 512 x 512 client area, painted in the button-face colour, as the
// toolkit's benchmark window is.
HWND OpenTestWindow() {
  static const ATOM kClass = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassA(&windowClass);
  }();
  if (kClass == 0) return nullptr;
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT outer{0, 0, 512, 512};
  AdjustWindowRect(&outer, kStyle, FALSE);
  HWND window = CreateWindowExA(0, kWindowClass, "D3D9-Test", kStyle, 100, 100,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  Pump(300);
  return window;
}

// What the X screen shows of the window's client area: width x height pixels from its
// top-left corner, 0x00RRGGBB, rows from the top.
std::vector<std::uint32_t> GrabClientArea(HWND window, int width, int height) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // rows from the top
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), pixels.size(), pixels.begin());
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

struct SurfaceTest : ::testing::Test {
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  std::unique_ptr<d3d_device::D3dBenchDevice> device;
  std::unique_ptr<bench::TestScene> scene;

  void SetUp() override {
    window = OpenTestWindow();
    ASSERT_NE(window, nullptr);
    device = MakeDevice();
  }
  std::unique_ptr<d3d_device::D3dBenchDevice> MakeDevice() {
    return std::make_unique<d3d_device::D3dBenchDevice>(
        [this](int number) { return number == kWindowNumber ? window : nullptr; });
  }
  // Whether the device is still presented to: only then does it give back what it
  // presented.
  bool StillPresentedTo() { return !device->ReadPresentedFrame().empty(); }
  void TearDown() override {
    scene.reset();
    device.reset();
    if (window != nullptr) DestroyWindow(window);
    Pump(20);
  }
  // The surface at (0, 0) of the window and the test scene on it.
  void Open(int surfaceWidth, int surfaceHeight) {
    width = surfaceWidth;
    height = surfaceHeight;
    ASSERT_TRUE(device->OpenSurface(kWindowNumber, 0, 0, width, height));
    scene = std::make_unique<bench::TestScene>(bench::TestScene{*device});
    bench::NoiseSource noise(2024);
    ASSERT_TRUE(bench::BuildTestScene(*scene, noise));
  }
  std::span<const std::uint32_t> Texels() { return device->LockTexture(bench::kNoiseTexture); }
  bench::PictureCheck Check(const std::vector<std::uint32_t>& pixels) {
    return bench::CheckPicture(pixels, width, height, Texels(), bench::kNoiseTextureSize);
  }
  // A few frames with the window's messages dispatched after each, as the run loop does.
  // Under Wine with its command-stream thread (its default), the presentations of a new or
  // reset device made before its window's messages have been dispatched never reach the
  // X screen; those after do.
  void DrawFramesToBeSeen() {
    for (int frame = 0; frame < 3; ++frame) {
      bench::DrawTestFrame(*scene);
      Pump(50);
    }
  }
  // Waits until the screen shows the scene's picture (up to 5 s: with Wine's command-stream
  // thread a presentation reaches the screen later); how many pixels differ then.
  std::int64_t WrongPixelsOnScreen() {
    std::int64_t wrong = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      Pump(50);
      wrong = Check(GrabClientArea(window, width, height)).wrongPixels;
      if (wrong == 0) break;
    }
    return wrong;
  }
};

TEST_F(SurfaceTest, OneFrameMatchesTheBilinearReferenceAndStaysAfterPresenting) {
  Open(512, 512);
  const std::vector<std::uint32_t> cleared = device->ReadPresentedFrame();
  ASSERT_EQ(cleared.size(), 512u * 512u);
  EXPECT_EQ(std::count(cleared.begin(), cleared.end(), 0xFF000000u),
            static_cast<std::ptrdiff_t>(cleared.size()))
      << "black until the first frame; the unused byte of X8R8G8B8 reads as opaque";

  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);
  const std::vector<std::uint32_t> first = device->ReadPresentedFrame();
  const bench::PictureCheck check = Check(first);
  EXPECT_EQ(check.pixels, 512 * 512);
  EXPECT_EQ(check.wrongPixels, 0) << "largest deviation " << check.largestDeviation;

  EXPECT_EQ(device->PresentSurface(), seams::Presentation::Shown);
  EXPECT_EQ(device->ReadPresentedFrame(), first) << "presenting copies the back buffer";
  bench::DrawTestFrame(*scene);
  EXPECT_EQ(device->ReadPresentedFrame(), first) << "every frame looks the same";
  EXPECT_EQ(bench::CheckedPictureNote(*device, 1, width, height), ""_cp1252);
}

// The proof of work after a run: the occlusion query counts exactly 100 x 512 x 512
// samples for one frame of the scene, and 1 % for a frame that carries out 1 draw of its
// 100, whose picture is the scene's all the same. Direct3D 9 counts no triangles. The
// check's own time is printed beside that of an ordinary frame, not judged.
TEST_F(SurfaceTest, OneFrameCountsEveryQuadPixelAndDroppedDrawsShow) {
  Open(512, 512);
  bench::DrawTestFrame(*scene);
  device->ReadPresentedFrame();  // waits for the frame
  using Clock = std::chrono::steady_clock;
  const auto before = Clock::now();
  bench::DrawTestFrame(*scene);
  device->ReadPresentedFrame();
  const auto framed = Clock::now();
  EXPECT_EQ(bench::CheckedWorkNote(*scene, 1, width, height), ""_cp1252);
  const auto checked = Clock::now();
  const auto ms = [](Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  std::printf("work check %lld ms, ordinary frame with read-back %lld ms\n", ms(checked - framed),
              ms(framed - before));
  RecordProperty("WorkCheckMs", static_cast<int>(ms(checked - framed)));

  const std::optional<seams::WorkCount> whole = bench::CountFrameWork(*scene);
  ASSERT_TRUE(whole.has_value()) << "the device has occlusion queries";
  EXPECT_EQ(whole->samples, 26214400u);
  EXPECT_FALSE(whole->primitives.has_value());

  // A driver that drops 99 draws of 100.
  device->ClearSurface(0);
  ASSERT_TRUE(device->BeginWorkCount());
  ASSERT_TRUE(device->BeginQuadPass(true));
  device->DrawQuad(bench::kNoiseTexture, 0, 0, 512, 512, 255);
  device->EndQuadPass();
  const std::optional<seams::WorkCount> dropped = device->EndWorkCount();
  EXPECT_EQ(device->PresentSurface(), seams::Presentation::Shown);
  ASSERT_TRUE(dropped.has_value());
  EXPECT_EQ(dropped->samples, 262144u);
  EXPECT_EQ(Check(device->ReadPresentedFrame()).wrongPixels, 0) << "the picture cannot tell";
  const std::string note(
      bench::ShortWorkNote(1, *dropped, bench::ExpectedFrameWork(512, 512)).Bytes());
  EXPECT_NE(note.find("nur 1,00 % der Arbeit"), std::string::npos) << note;

  EXPECT_FALSE(device->EndWorkCount().has_value()) << "no count begun";
}

TEST_F(SurfaceTest, ASmallSurfaceCountsItsClippedQuads) {
  Open(300, 200);
  const std::optional<seams::WorkCount> count = bench::CountFrameWork(*scene);
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count->samples, 100u * 300u * 200u);
  EXPECT_EQ(bench::CheckedWorkNote(*scene, 1, width, height), ""_cp1252);
}

TEST_F(SurfaceTest, PictureReachesTheScreenAndComesBackAfterRepaintAndRestore) {
  Open(512, 512);
  DrawFramesToBeSeen();
  EXPECT_EQ(WrongPixelsOnScreen(), 0);

  // The window paints its background over the client area; the frame follows it.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(WrongPixelsOnScreen(), 0) << "after a repaint";

  ShowWindow(window, SW_MINIMIZE);
  Pump(200);
  ShowWindow(window, SW_RESTORE);
  EXPECT_EQ(WrongPixelsOnScreen(), 0) << "after minimising and restoring, with no new frame";
}

TEST_F(SurfaceTest, SmallSurfaceClipsTheQuads) {
  Open(300, 200);
  DrawFramesToBeSeen();
  const std::vector<std::uint32_t> back = device->ReadPresentedFrame();
  ASSERT_EQ(back.size(), 300u * 200u);
  EXPECT_EQ(Check(back).wrongPixels, 0);
  EXPECT_EQ(WrongPixelsOnScreen(), 0);
}

TEST_F(SurfaceTest, FramesOfAMinimisedWindowAreHiddenAndStillDrawn) {
  Open(512, 512);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);

  ShowWindow(window, SW_MINIMIZE);
  Pump(200);
  device->ClearSurface(0);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Hidden);
  EXPECT_EQ(Check(device->ReadPresentedFrame()).wrongPixels, 0) << "the hidden frame's work";

  ShowWindow(window, SW_RESTORE);
  Pump(200);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);

  RECT placed{};
  GetWindowRect(window, &placed);
  const int screenRight =
      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  SetWindowPos(window, nullptr, screenRight + 50, placed.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(200);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Hidden)
      << "wholly right of the screen";
  SetWindowPos(window, nullptr, screenRight - 100, placed.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(200);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown) << "partly on the screen";
}

TEST_F(SurfaceTest, RendererNamesTheAdapterAndItsDriver) {
  Open(512, 512);
  const seams::RendererInfo info = device->Renderer();
  EXPECT_FALSE(info.renderer.empty());
  EXPECT_TRUE(std::regex_match(info.version, std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
      << info.version;
  EXPECT_FALSE(info.vendor.empty());
  EXPECT_EQ(info.windowSystem, "win32/d3d9");
  EXPECT_EQ(info.swapInterval, 0);
  EXPECT_EQ(device->ApiTexts().api, "Direct3D 9");
  EXPECT_GE(device->RefreshRateHz(), 0.0);
  EXPECT_EQ(device->Compositor(), "");
}

// The clear colour's order, the blend with the vertex alpha, exact texels under point
// sampling, and texels written again after the first fill.
TEST_F(SurfaceTest, TexelsReachTheDeviceAndCanBeReadAndWrittenAgain) {
  Open(512, 512);
  constexpr int kSmall = 7;
  ASSERT_TRUE(device->CreateTexture(kSmall, 3, 2));
  std::span<std::uint32_t> texels = device->LockTexture(kSmall);
  ASSERT_EQ(texels.size(), 6u);
  EXPECT_EQ(std::count(texels.begin(), texels.end(), 0u), 6) << "all 0 after creation";
  const std::vector<std::uint32_t> written{0xFF102030u, 0xFF405060u, 0xFF708090u,
                                           0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF0A0B0Cu};
  std::copy(written.begin(), written.end(), texels.begin());
  device->UnlockTexture(kSmall);
  const std::span<std::uint32_t> kept = device->LockTexture(kSmall);
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), written.begin(), written.end()));

  const auto drawn = [&](std::uint8_t opacity) {
    device->ClearSurface(0x0000FFu);  // red in the program's order
    EXPECT_TRUE(device->BeginQuadPass(false));
    device->DrawQuad(kSmall, 0, 0, 3, 2, opacity);
    device->EndQuadPass();
    EXPECT_EQ(device->PresentSurface(), seams::Presentation::Shown);
    return device->ReadPresentedFrame();
  };
  std::vector<std::uint32_t> frame = drawn(255);
  ASSERT_EQ(frame.size(), 512u * 512u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(frame[static_cast<std::size_t>(i / 3) * 512 + i % 3], written[i]) << "texel " << i;
  }
  EXPECT_EQ(frame[3], 0xFFFF0000u) << "the clear colour beside the quad";
  EXPECT_EQ(drawn(0)[0], 0xFFFF0000u) << "opacity 0 leaves the cleared pixel";

  kept[0] = 0xFF00FF00u;
  device->UnlockTexture(kSmall);
  EXPECT_EQ(drawn(255)[0], 0xFF00FF00u) << "a texel written again after the first fill";

  EXPECT_TRUE(device->LockTexture(99).empty()) << "no such texture";
  device->UnlockTexture(99);
  device->DrawQuad(99, 0, 0, 8, 8, 255);
}

TEST_F(SurfaceTest, NoSurfaceWithoutAShownWindow) {
  const struct {
    const char* name;
    int windowNumber;
    int width;
    bool shown;
  } cases[] = {
      {"unknown window", 5, 512, true},
      {"window not shown", kWindowNumber, 512, false},
      {"empty surface", kWindowNumber, 0, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ShowWindow(window, row.shown ? SW_SHOW : SW_HIDE);
    d3d_device::D3dBenchDevice closed(
        [this](int number) { return number == 0 ? window : nullptr; });
    EXPECT_FALSE(closed.OpenSurface(row.windowNumber, 0, 0, row.width, 512));
    // Nothing is drawn, and nothing fails, without a surface.
    EXPECT_FALSE(closed.CreateTexture(1, 16, 16));
    EXPECT_TRUE(closed.LockTexture(1).empty());
    closed.ClearSurface(0);
    EXPECT_FALSE(closed.BeginQuadPass(true));
    EXPECT_EQ(closed.PresentSurface(), seams::Presentation::Lost) << "nothing can be drawn";
    EXPECT_TRUE(closed.ReadPresentedFrame().empty());
  }
}

// The device is lost through the d3d9.dll beside this test (lose_d3d9_device.cpp), armed
// for one test by its environment: DEVICE_LOSS="N:answers", as the stand-in describes.
struct ArmedLoss {
  explicit ArmedLoss(const char* script, bool resetFails = false) {
    SetEnvironmentVariableA("DEVICE_LOSS", script);
    SetEnvironmentVariableA("DEVICE_LOSS_RESET_FAILS", resetFails ? "1" : nullptr);
  }
  ~ArmedLoss() {
    SetEnvironmentVariableA("DEVICE_LOSS", nullptr);
    SetEnvironmentVariableA("DEVICE_LOSS_RESET_FAILS", nullptr);
  }
  ArmedLoss(const ArmedLoss&) = delete;
  ArmedLoss& operator=(const ArmedLoss&) = delete;
  // How often the device was asked whether it is lost since the script started; -1 when the
  // stand-in is not the d3d9.dll in use.
  static int Questions() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.resize(folder.find_last_of('\\') + 1);
    HMODULE standIn = GetModuleHandleA((folder + "d3d9.dll").c_str());
    const FARPROC found = standIn != nullptr ? GetProcAddress(standIn, "DeviceLossQuestions")
                                             : nullptr;
    using Count = unsigned(WINAPI*)();
    const auto count = reinterpret_cast<Count>(reinterpret_cast<void (*)()>(found));
    return count != nullptr ? static_cast<int>(count()) : -1;
  }
};

TEST_F(SurfaceTest, LostDeviceIsResetAndTheTextureSurvives) {
  Open(512, 512);
  bench::DrawTestFrame(*scene);
  ASSERT_GE(ArmedLoss::Questions(), 0) << "the stand-in d3d9.dll is beside the test, "
                                          "WINEDLLOVERRIDES=d3d9=n,b";
  // The next present fails as lost; the frame after it finds the device lost twice, then
  // ready to be reset.
  const ArmedLoss loss("0:lost,lost,notreset");
  EXPECT_NE(bench::DrawTestFrame(*scene), seams::Presentation::Lost) << "lost for a moment";
  const int asked = ArmedLoss::Questions();
  EXPECT_EQ(device->PresentSurface(), seams::Presentation::Shown);
  EXPECT_EQ(ArmedLoss::Questions(), asked + 3) << "waited for, then reset";
  EXPECT_TRUE(StillPresentedTo());

  // After the reset the pass sets its state again and the managed texture is unchanged.
  DrawFramesToBeSeen();
  EXPECT_EQ(Check(device->ReadPresentedFrame()).wrongPixels, 0);
  EXPECT_EQ(WrongPixelsOnScreen(), 0);
  EXPECT_FALSE(scene->DeviceLost);
}

TEST_F(SurfaceTest, DeviceThatCannotBeRestoredIsLostForGood) {
  const struct {
    const char* name;
    const char* script;
    bool resetFails;
    int atLeastMs;
  } cases[] = {
      {"still lost after the wait", "0:lost", false, d3d_device::D3dBenchDevice::kLostWaitMs},
      {"internal driver error", "0:driver", false, 0},
      {"reset fails", "0:notreset", true, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    scene.reset();
    device.reset();
    device = MakeDevice();
    Open(512, 512);
    ASSERT_GE(ArmedLoss::Questions(), 0) << "the stand-in d3d9.dll is beside the test, "
                                            "WINEDLLOVERRIDES=d3d9=n,b";
    const ArmedLoss loss(row.script, row.resetFails);
    bench::DrawTestFrame(*scene);  // the present that fails as lost
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->PresentSurface(), seams::Presentation::Lost);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The wait is counted in whole milliseconds of a tick count: up to one less in real time.
    EXPECT_GE(waited, std::chrono::milliseconds(row.atLeastMs > 0 ? row.atLeastMs - 1 : 0));
    if (row.atLeastMs > 0) {
      EXPECT_GE(ArmedLoss::Questions(), 2) << "asked again while waiting";
    }
    // Lost it stays: nothing is drawn, counted or read back, and the device is not asked again.
    const int asked = ArmedLoss::Questions();
    EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Lost);
    EXPECT_EQ(device->PresentSurface(), seams::Presentation::Lost);
    EXPECT_TRUE(scene->DeviceLost);
    EXPECT_FALSE(bench::CountFrameWork(*scene).has_value());
    EXPECT_TRUE(device->ReadPresentedFrame().empty());
    EXPECT_EQ(ArmedLoss::Questions(), asked);
  }
}

}  // namespace
