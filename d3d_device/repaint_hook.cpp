#include "d3d_device/repaint_hook.h"

#include <commctrl.h>

#include <utility>

namespace d3d_device {

RepaintHook::RepaintHook(HWND window, std::function<void()> repaint, std::function<void()> gone)
    : m_repaint(std::move(repaint)), m_gone(std::move(gone)) {
  // The hook's address tells it apart from any other subclass of the same window.
  if (window != nullptr &&
      SetWindowSubclass(window, &RepaintHook::Procedure, reinterpret_cast<UINT_PTR>(this),
                        reinterpret_cast<DWORD_PTR>(this))) {
    m_window = window;
  }
}

RepaintHook::~RepaintHook() {
  if (m_window != nullptr) {
    RemoveWindowSubclass(m_window, &RepaintHook::Procedure, reinterpret_cast<UINT_PTR>(this));
  }
}

LRESULT CALLBACK RepaintHook::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self) {
  auto* hook = reinterpret_cast<RepaintHook*>(self);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &RepaintHook::Procedure, id);
    hook->m_window = nullptr;
    if (hook->m_gone) hook->m_gone();
    return DefSubclassProc(window, message, wParam, lParam);
  }
  // The window's own handling first (its background), then the picture over it.
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if ((message == WM_PAINT || message == WM_SIZE) && hook->m_repaint) hook->m_repaint();
  return result;
}

}  // namespace d3d_device
