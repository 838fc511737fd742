#pragma once

#include <windows.h>

#include <functional>

namespace d3d_device {

// Watches a window that another part of the program owns, without taking its window
// procedure away: after the window has painted itself or changed its size, `repaint` runs;
// when the window is destroyed, `gone` runs once and the hook does nothing more.
// One thread: the callbacks run inside the window procedure, while messages are dispatched.
class RepaintHook {
 public:
  RepaintHook(HWND window, std::function<void()> repaint, std::function<void()> gone);
  ~RepaintHook();
  RepaintHook(const RepaintHook&) = delete;
  RepaintHook& operator=(const RepaintHook&) = delete;

  // False when the window could not be watched.
  bool Installed() const { return m_window != nullptr; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);

  HWND m_window = nullptr;  // null once the window is gone or unwatched
  std::function<void()> m_repaint;
  std::function<void()> m_gone;
};

}  // namespace d3d_device
