#pragma once

// What the Win32 toolkit's tests share: a toolkit per test, bounded waits for events and
// for the window system, and real key presses and clicks through SendInput.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "seams/toolkit.h"
#include "win_toolkit/win_toolkit.h"

namespace win_toolkit_test {

using Clock = std::chrono::steady_clock;
using namespace encoding::literals;

// Polls the toolkit (each poll takes at most one message) until `done` or `timeoutMs`.
// Events that arrive meanwhile are collected in `seen` when it is given.
inline bool PumpUntil(seams::Toolkit& toolkit, const std::function<bool()>& done,
                      int timeoutMs = 3000, std::vector<seams::Event>* seen = nullptr) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (Clock::now() > end) return false;
    const seams::Event event = toolkit.PollEvent();
    if (event.kind == seams::EventKind::None) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else if (seen != nullptr) {
      seen->push_back(event);
    }
  }
}

// Every event that comes within `ms`.
inline std::vector<seams::Event> EventsWithin(seams::Toolkit& toolkit, int ms) {
  std::vector<seams::Event> seen;
  PumpUntil(toolkit, [] { return false; }, ms, &seen);
  return seen;
}

// The next event, polled for at most `timeoutMs`, so that a lost event fails the test instead
// of hanging it; kind None when nothing came.
inline seams::Event NextEvent(seams::Toolkit& toolkit, int timeoutMs = 3000) {
  std::vector<seams::Event> seen;
  PumpUntil(toolkit, [&seen] { return !seen.empty(); }, timeoutMs, &seen);
  return seen.empty() ? seams::Event{} : seen.front();
}

inline void Key(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

// A key pressed and released as the user would, with the modifiers held around it.
inline void Press(WORD virtualKey, std::initializer_list<WORD> modifiers = {}) {
  for (const WORD modifier : modifiers) Key(modifier, false);
  Key(virtualKey, false);
  Key(virtualKey, true);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) Key(*it, true);
}

// A left click at the centre of a window.
inline void ClickCentre(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof input[0]);
}

inline RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

inline RECT ClientRectOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

struct ToolkitTest : ::testing::Test {
  std::unique_ptr<win_toolkit::WinToolkit> toolkit = std::make_unique<win_toolkit::WinToolkit>();

  void TearDown() override {
    toolkit.reset();
    // Let the window system see the windows go before the next test opens its own.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }

  // Opens a window and waits until it is the active one.
  int Open(int window, int width, int height, int owner = seams::kNoOwner,
           seams::WindowStyle style = seams::WindowStyle::Titled) {
    const int number = toolkit->OpenWindow(window, width, height, "Test"_cp1252, style, owner);
    const HWND handle = toolkit->NativeWindow(number);
    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(WaitActive(handle)) << "window " << number << " never became active";
    return number;
  }

  // Waits until the window is the active one and has stayed so for a moment: the window
  // manager tells Wine of the focus it gives a window only once it has mapped it, some
  // milliseconds after Win32 has activated it.
  bool WaitActive(HWND handle) {
    const auto active = [handle] {
      return GetActiveWindow() == handle && GetForegroundWindow() == handle;
    };
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
      if (!PumpUntil(*toolkit, active, 1000)) continue;
      if (!PumpUntil(*toolkit, [&] { return !active(); }, 300)) return true;
    }
    return false;
  }

  // Takes whatever the windows produced while being set up.
  void Drain() { EventsWithin(*toolkit, 100); }
};

}  // namespace win_toolkit_test
