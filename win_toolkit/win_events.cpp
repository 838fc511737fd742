// The one event stream of WinToolkit: waiting, polling, and the keys the toolkit acts on
// before the focused control sees them.
#include <algorithm>
#include <vector>

#include "win_toolkit/win_toolkit.h"

namespace win_toolkit {
namespace {

// Bits of a key message's lParam.
constexpr LPARAM kAltHeld = LPARAM{1} << 29;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;  // an auto-repeat of a held key

bool KeyHeld(int virtualKey) { return GetKeyState(virtualKey) < 0; }

bool IsTabStop(HWND control) {
  return (GetWindowLongPtrA(control, GWL_STYLE) & WS_TABSTOP) != 0 && IsWindowVisible(control) &&
         IsWindowEnabled(control);
}

}  // namespace

seams::Event WinToolkit::TakeQueuedEvent() {
  const seams::Event event = m_events.front();
  m_events.pop_front();
  return event;
}

seams::Event WinToolkit::WaitEvent() {
  for (;;) {
    if (!m_events.empty()) return TakeQueuedEvent();
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      HandleQueuedMessage(message);
      continue;
    }
    // A message sent from another thread or process was handled inside the peek and may
    // have queued an event; GetMessage would go on waiting past it.
    if (!m_events.empty()) continue;
    if (MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
        WAIT_FAILED) {
      WaitMessage();
    }
  }
}

seams::Event WinToolkit::PollEvent() {
  if (!m_events.empty()) return TakeQueuedEvent();
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) HandleQueuedMessage(message);
  if (!m_events.empty()) return TakeQueuedEvent();
  return {};
}

void WinToolkit::HandleQueuedMessage(const MSG& message) {
  if (message.message == WM_QUIT) return;  // none of the program's loops ends on it
  if (RouteKey(message) == KeyRoute::Taken) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

// Return and Escape without modifiers go to the shortcuts of the active window, Tab and
// Shift+Tab move its focus; both only while the key is meant for that window. Everything
// else, Alt combinations among it (Alt+F4), reaches the window as usual.
WinToolkit::KeyRoute WinToolkit::RouteKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return KeyRoute::Pass;
  if ((message.lParam & kAltHeld) != 0) return KeyRoute::Pass;
  const HWND active = GetActiveWindow();
  WindowRecord* record = RecordOfHandle(active);
  if (record == nullptr || message.hwnd == nullptr ||
      GetAncestor(message.hwnd, GA_ROOT) != active) {
    return KeyRoute::Pass;
  }
  const auto key = static_cast<UINT>(message.wParam);
  const bool control = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  if ((key == VK_RETURN || key == VK_ESCAPE) && !control && !shift) {
    for (const Shortcut& shortcut : record->shortcuts) {
      if (shortcut.virtualKey != key) continue;
      // A held key repeats: one event per press, and the control sees none of them.
      if ((message.lParam & kKeyWasDown) == 0) {
        Queue({seams::EventKind::Shortcut, record->number, shortcut.number});
      }
      return KeyRoute::Taken;
    }
  }
  if (key == VK_TAB && !control) return MoveFocusByTab(*record, shift);
  return KeyRoute::Pass;
}

// Through the window's tab-stop controls in creation order, wrapping round. From a focus
// outside them, Tab goes to the first and Shift+Tab to the last.
WinToolkit::KeyRoute WinToolkit::MoveFocusByTab(WindowRecord& record, bool backwards) {
  std::vector<HWND> stops;
  for (const auto& [number, control] : m_controls) {
    if (control.window == record.number && IsTabStop(control.handle)) {
      stops.push_back(control.handle);
    }
  }
  if (stops.empty()) return KeyRoute::Pass;
  const auto focus = std::find(stops.begin(), stops.end(), GetFocus());
  std::size_t next = backwards ? stops.size() - 1 : 0;
  if (focus != stops.end()) {
    const auto index = static_cast<std::size_t>(focus - stops.begin());
    next = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
  }
  ::SetFocus(stops[next]);
  return KeyRoute::Taken;
}

}  // namespace win_toolkit
