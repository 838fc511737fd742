// Windows of the Win32 toolkit: sizes and placement, ownership, close requests, closing,
// timers, titles and icons.
#include <string>

#include "toolkit_fixture.h"
#include "win_toolkit/window_placement.h"

namespace {

using namespace encoding::literals;

using seams::Event;
using seams::EventKind;
using seams::WindowStyle;
using win_toolkit::FrameSize;
using win_toolkit::OuterRect;
using win_toolkit::PlaceWindow;
using namespace win_toolkit_test;

TEST(WindowPlacement, CentresByTheOuterRectangle) {
  const FrameSize frame{3, 26, 3, 3};
  struct Row {
    const char* name;
    int width;
    int height;
    FrameSize frame;
    std::optional<OuterRect> owner;
    OuterRect expected;
  };
  const Row rows[] = {
      {"screen", 512, 512, frame, std::nullopt, {381, 241, 518, 541}},
      {"popup has no frame", 400, 225, {}, std::nullopt, {440, 399, 400, 225}},
      {"outer size reduced to the screen", 2000, 1000, frame, std::nullopt, {0, 0, 1280, 1024}},
      {"odd remainder truncates", 401, 224, {}, std::nullopt, {439, 400, 401, 224}},
      {"owner", 400, 170, frame, OuterRect{381, 241, 518, 541}, {437, 412, 406, 199}},
      {"owner near the corner: left and top at least 0", 400, 170, frame,
       OuterRect{-300, -100, 400, 225}, {0, 0, 406, 199}},
      {"larger than its owner keeps its size; halves truncate towards zero", 600, 300, frame,
       OuterRect{200, 100, 401, 225}, {98, 48, 606, 329}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlaceWindow(row.width, row.height, row.frame, 1280, 1024, row.owner), row.expected);
  }
}

struct WindowsTest : ToolkitTest {};

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

TEST_F(WindowsTest, ClientSizeAsAskedAndCentredOnTheScreen) {
  const int window = Open(0, 512, 512);
  const HWND handle = toolkit->NativeWindow(window);
  EXPECT_EQ(toolkit->ClientSize(window).width, 512);
  EXPECT_EQ(toolkit->ClientSize(window).height, 512);
  const RECT outer = WindowRectOf(handle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  EXPECT_GT(height, 512) << "a title bar on top of the client area";
  EXPECT_EQ(outer.left, (ScreenWidth() - width) / 2);
  EXPECT_EQ(outer.top, (ScreenHeight() - height) / 2);
  EXPECT_EQ(GetWindowLongPtrA(handle, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                                    WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_POPUP),
            WS_CAPTION | WS_SYSMENU);
  EXPECT_TRUE(IsWindowVisible(handle));
}

TEST_F(WindowsTest, PopupHasNoFrame) {
  const int window = Open(0, 400, 225, seams::kNoOwner, WindowStyle::Popup);
  const HWND handle = toolkit->NativeWindow(window);
  const RECT outer = WindowRectOf(handle);
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 225);
  EXPECT_EQ(outer.left, (ScreenWidth() - 400) / 2);
  EXPECT_EQ(outer.top, (ScreenHeight() - 225) / 2);
  EXPECT_EQ(GetWindowLongPtrA(handle, GWL_STYLE) & ~(WS_VISIBLE | WS_CLIPSIBLINGS), WS_POPUP);
  EXPECT_EQ(GetWindowLongPtrA(handle, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
}

TEST_F(WindowsTest, WindowLargerThanTheScreenIsReducedToIt) {
  const int window = Open(0, ScreenWidth() + 500, ScreenHeight() + 300);
  const RECT outer = WindowRectOf(toolkit->NativeWindow(window));
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_EQ(outer.right, ScreenWidth());
  EXPECT_EQ(outer.bottom, ScreenHeight());
  const seams::Size client = toolkit->ClientSize(window);
  EXPECT_LT(client.width, ScreenWidth());
  EXPECT_LT(client.height, ScreenHeight() - 10);
  EXPECT_GT(client.width, ScreenWidth() - 20);
}

TEST_F(WindowsTest, OwnedWindowIsCentredOnItsOwnerAndStaysAbove) {
  const int owner = Open(0, 512, 512);
  const int dialog = Open(seams::kToolkitChooses, 400, 170, owner);
  EXPECT_NE(dialog, owner);
  const HWND ownerHandle = toolkit->NativeWindow(owner);
  const HWND dialogHandle = toolkit->NativeWindow(dialog);
  const RECT ownerRect = WindowRectOf(ownerHandle);
  const RECT dialogRect = WindowRectOf(dialogHandle);
  EXPECT_EQ(toolkit->ClientSize(dialog).width, 400);
  EXPECT_EQ(toolkit->ClientSize(dialog).height, 170);
  const int width = dialogRect.right - dialogRect.left;
  const int height = dialogRect.bottom - dialogRect.top;
  EXPECT_EQ(dialogRect.left, ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2);
  EXPECT_EQ(dialogRect.top, ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2);
  EXPECT_EQ(GetWindow(dialogHandle, GW_OWNER), ownerHandle) << "kept above its owner";
  EXPECT_TRUE(IsWindowEnabled(ownerHandle)) << "the owner stays usable";

  // Activating the owner leaves the dialog above it.
  SetForegroundWindow(ownerHandle);
  ASSERT_TRUE(WaitActive(ownerHandle));
  for (HWND above = GetWindow(ownerHandle, GW_HWNDPREV);; above = GetWindow(above, GW_HWNDPREV)) {
    ASSERT_NE(above, nullptr) << "the dialog went below its owner";
    if (above == dialogHandle) break;
  }
}

TEST_F(WindowsTest, CloseRequestIsOneEventAndLeavesTheWindowOpen) {
  const int window = Open(0, 200, 100);
  const HWND handle = toolkit->NativeWindow(window);
  Drain();
  // As the close box and the window menu send it.
  PostMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  const Event event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::CloseRequest);
  EXPECT_EQ(event.window, window);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_TRUE(EventsWithin(*toolkit, 200).empty()) << "exactly one event per request";

  Press(VK_F4, {VK_MENU});
  const Event altF4 = NextEvent(*toolkit);
  EXPECT_EQ(altF4.kind, EventKind::CloseRequest);
  EXPECT_EQ(altF4.window, window);
  EXPECT_TRUE(IsWindowVisible(handle));
}

TEST_F(WindowsTest, ClosingAWindowClosesWhatItOwnsAndDropsTheirEvents) {
  const int owner = Open(0, 512, 512);
  const int dialog = Open(seams::kToolkitChooses, 400, 150, owner);
  const int inner = Open(seams::kToolkitChooses, 200, 100, dialog);
  const HWND ownerHandle = toolkit->NativeWindow(owner);
  const HWND dialogHandle = toolkit->NativeWindow(dialog);
  const HWND innerHandle = toolkit->NativeWindow(inner);
  Drain();
  // Events the toolkit holds already, and a message still waiting in the thread's queue.
  SendMessageA(dialogHandle, WM_CLOSE, 0, 0);
  SendMessageA(innerHandle, WM_CLOSE, 0, 0);
  SendMessageA(ownerHandle, WM_CLOSE, 0, 0);
  PostMessageA(dialogHandle, WM_CLOSE, 0, 0);

  toolkit->CloseWindow(dialog);
  EXPECT_FALSE(IsWindow(dialogHandle));
  EXPECT_FALSE(IsWindow(innerHandle));
  EXPECT_EQ(toolkit->NativeWindow(dialog), nullptr);
  EXPECT_EQ(toolkit->NativeWindow(inner), nullptr);
  EXPECT_EQ(GetActiveWindow(), ownerHandle) << "the owner is active again";

  const std::vector<Event> events = EventsWithin(*toolkit, 300);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::CloseRequest);
  EXPECT_EQ(events[0].window, owner);
  EXPECT_EQ(toolkit->AddButton(0, 0, 10, 10, "x"_cp1252, false), seams::kNoControl)
      << "controls went into the closed window";
  EXPECT_TRUE(WaitActive(ownerHandle)) << "the window manager agrees";
}

TEST_F(WindowsTest, TimerKeepsFiringUntilItsWindowCloses) {
  const int window = Open(0, 200, 100);
  toolkit->AddTimer(window, 3, 50);
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    const Event event = toolkit->WaitEvent();  // blocks until the timer fires
    EXPECT_EQ(event.kind, EventKind::Timer);
    EXPECT_EQ(event.number, 3);
    EXPECT_EQ(event.window, window);
  }
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
  toolkit->CloseWindow(window);
  EXPECT_TRUE(EventsWithin(*toolkit, 200).empty());
}

// Counts WM_SETTEXT reaching one window.
struct TitleCounter {
  static inline HWND watched = nullptr;
  static inline int count = 0;
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->hwnd == watched && call->message == WM_SETTEXT) ++count;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
};

TEST_F(WindowsTest, EveryTitleCallReachesTheWindowByteForByte) {
  const int window = Open(0, 300, 100);
  TitleCounter::watched = toolkit->NativeWindow(window);
  TitleCounter::count = 0;
  const HHOOK hook =
      SetWindowsHookExA(WH_CALLWNDPROC, &TitleCounter::Hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const std::string title = "Grafikkarten-Benchmark | Tessolar - 37 % \xB1\xE4";
  for (int i = 0; i < 3; ++i) {
    toolkit->SetWindowTitle(window, encoding::Cp1252View::FromBytes(title));
  }
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(TitleCounter::count, 3) << "an unchanged title is set again";
  char read[128] = {};
  GetWindowTextA(TitleCounter::watched, read, sizeof read);
  EXPECT_EQ(std::string(read), title);
}

TEST_F(WindowsTest, EveryWindowCarriesTheApplicationIcon) {
  const int owner = Open(0, 200, 100, seams::kNoOwner, WindowStyle::Popup);
  const int dialog = Open(seams::kToolkitChooses, 200, 100, owner);
  for (const int window : {owner, dialog}) {
    const HWND handle = toolkit->NativeWindow(window);
    const auto big = reinterpret_cast<HICON>(SendMessageA(handle, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(SendMessageA(handle, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(small, &info));
    BITMAP colour{};
    GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(colour.bmBitsPixel, 32) << "with its alpha";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

}  // namespace
