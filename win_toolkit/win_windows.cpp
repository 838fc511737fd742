// The windows of WinToolkit: opening, placing, closing, titles, shortcuts, timers, and the
// window procedure that turns their messages into events.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win_toolkit/win_toolkit.h"
#include "win_toolkit/window_placement.h"

namespace win_toolkit {
namespace {

std::optional<OuterRect> OuterRectOf(HWND handle) {
  RECT rect;
  if (handle == nullptr || !GetWindowRect(handle, &rect)) return std::nullopt;
  return OuterRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

UINT VirtualKeyOf(seams::Key key) { return key == seams::Key::Return ? VK_RETURN : VK_ESCAPE; }

}  // namespace

int WinToolkit::OpenWindow(int window, int width, int height, encoding::Cp1252View title,
                           seams::WindowStyle style, int owner) {
  if (window == seams::kToolkitChooses) window = m_nextWindow++;
  if (m_windows.contains(window)) CloseWindow(window);
  const WindowRecord* ownerRecord = RecordOf(owner);
  const HWND ownerHandle = ownerRecord != nullptr ? ownerRecord->handle.Get() : nullptr;
  const DWORD windowStyle = style == seams::WindowStyle::Popup ? kPopupStyle : kTitledStyle;
  const OuterRect outer = PlaceWindow(
      std::max(width, 0), std::max(height, 0), FrameOf(windowStyle, kWindowExStyle),
      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), OuterRectOf(ownerHandle));

  auto created = std::make_unique<WindowRecord>();
  WindowRecord& record = *created;
  record.toolkit = this;
  record.number = window;
  record.owner = ownerHandle != nullptr ? owner : seams::kNoOwner;
  m_windows[window] = std::move(created);
  m_currentWindow = window;
  const std::string text(title.Bytes());
  // An owner keeps its owned windows above it and destroys them with it.
  const HWND handle = CreateWindowExA(kWindowExStyle, kWindowClassName, text.c_str(),
                                      windowStyle, outer.left, outer.top, outer.width,
                                      outer.height, ownerHandle, nullptr,
                                      GetModuleHandleA(nullptr), &record);
  if (handle == nullptr) {
    // Controls asked for next have no window to go into, and ClientSize reads 0 x 0.
    m_windows.erase(window);
    return window;
  }
  record.handle.Reset(handle);
  // The class carries the icon too; set on the window, the window system is told at once.
  for (const auto& [size, icon] : {std::pair{ICON_BIG, m_icons.bigIcon.Get()},
                                   std::pair{ICON_SMALL, m_icons.smallIcon.Get()}}) {
    if (icon != nullptr) SendMessageA(handle, WM_SETICON, size, reinterpret_cast<LPARAM>(icon));
  }
  ShowWindow(handle, SW_SHOWNORMAL);
  SetForegroundWindow(handle);
  UpdateWindow(handle);
  return window;
}

void WinToolkit::CloseWindow(int window) {
  WindowRecord* record = RecordOf(window);
  if (record == nullptr) return;
  std::vector<int> owned;
  for (const auto& [number, other] : m_windows) {
    if (other->owner == window) owned.push_back(number);
  }
  for (const int number : owned) CloseWindow(number);

  // The owner first, or the system would activate whatever window was active before it.
  if (const WindowRecord* owner = RecordOf(record->owner)) {
    if (!SetForegroundWindow(owner->handle.Get())) SetActiveWindow(owner->handle.Get());
  }
  std::erase_if(m_controls, [window](const auto& entry) { return entry.second.window == window; });
  // No message of the window becomes an event any more; its children and timers go with it.
  SetWindowLongPtrA(record->handle.Get(), GWLP_USERDATA, 0);
  record->handle.Reset();
  m_windows.erase(window);
  std::erase_if(m_events, [window](const seams::Event& event) { return event.window == window; });
  if (m_currentWindow == window) m_currentWindow = seams::kNoOwner;
}

seams::Size WinToolkit::ClientSize(int window) {
  RECT client;
  const HWND handle = NativeWindow(window);
  if (handle == nullptr || !GetClientRect(handle, &client)) return {};
  return {client.right - client.left, client.bottom - client.top};
}

seams::Size WinToolkit::WorkArea(int window) {
  const HWND handle = NativeWindow(window);
  const HMONITOR monitor = handle != nullptr
                               ? MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY)
                               : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoA(monitor, &info)) return {};
  return {info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
}

void WinToolkit::SetWindowTitle(int window, encoding::Cp1252View title) {
  const HWND handle = NativeWindow(window);
  if (handle == nullptr) return;
  // Once per frame during a run: the buffer keeps its capacity, so this allocates nothing.
  m_titleBuffer.assign(title.Bytes());
  SetWindowTextA(handle, m_titleBuffer.c_str());
}

void WinToolkit::AddShortcut(int window, seams::Key key, int number) {
  WindowRecord* record = RecordOf(window);
  if (record == nullptr) return;
  const UINT virtualKey = VirtualKeyOf(key);
  // A key registered again on the same window takes the new number.
  std::erase_if(record->shortcuts, [virtualKey](const Shortcut& shortcut) {
    return shortcut.virtualKey == virtualKey;
  });
  record->shortcuts.push_back({virtualKey, number});
}

void WinToolkit::AddTimer(int window, int timer, int periodMs) {
  const HWND handle = NativeWindow(window);
  if (handle == nullptr) return;
  SetTimer(handle, static_cast<UINT_PTR>(timer), static_cast<UINT>(std::max(periodMs, 0)),
           nullptr);
}

LRESULT CALLBACK WinToolkit::WindowProc(HWND handle, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(handle, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
  if (record == nullptr) return DefWindowProcA(handle, message, wParam, lParam);
  return record->toolkit->HandleWindowMessage(*record, handle, message, wParam, lParam);
}

LRESULT WinToolkit::HandleWindowMessage(WindowRecord& record, HWND handle, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:  // close box, Alt+F4, the window menu: the window stays
      Queue({seams::EventKind::CloseRequest, record.number, 0});
      return 0;
    case WM_TIMER:
      Queue({seams::EventKind::Timer, record.number, static_cast<int>(wParam)});
      return 0;
    case WM_COMMAND:
      if (lParam != 0) {
        HandleControlCommand(record, reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_STATIC) {
        DrawImageControl(*item);
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      // The focus leaves with the window and comes back to the same control, as in a
      // dialog; the system alone would give it to the window itself.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(handle, focus)) record.lastFocus = focus;
      } else if (HIWORD(wParam) == 0 && ControlNumberOf(record.lastFocus) != seams::kNoControl &&
                 IsChild(handle, record.lastFocus)) {
        ::SetFocus(record.lastFocus);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

void WinToolkit::HandleControlCommand(const WindowRecord& record, HWND control, UINT code) {
  if (code != BN_CLICKED) return;
  const int number = ControlNumberOf(control);
  if (number == seams::kNoControl) return;
  const ControlKind kind = m_controls.at(number).kind;
  // A check box has toggled already when it says so.
  if (kind == ControlKind::Button || kind == ControlKind::CheckBox) {
    Queue({seams::EventKind::ControlActivated, record.number, number});
  }
}

}  // namespace win_toolkit
