#pragma once

#include <windows.h>

#include <utility>

namespace win_toolkit {

// Owns one Win32 handle and frees it with `Free` when it goes; movable, not copyable.
// A null handle owns nothing.
template <typename Handle, auto Free>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : m_handle(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  Handle Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  Handle Release() { return std::exchange(m_handle, nullptr); }
  void Reset(Handle handle = nullptr) {
    if (m_handle != nullptr) Free(m_handle);
    m_handle = handle;
  }

 private:
  Handle m_handle = nullptr;
};

namespace detail {
inline void DestroyWindowHandle(HWND handle) { DestroyWindow(handle); }
inline void DeleteGdiObject(HGDIOBJ handle) { DeleteObject(handle); }
inline void FreeLibraryModule(HMODULE handle) { FreeLibrary(handle); }
inline void DestroyIconHandle(HICON handle) { DestroyIcon(handle); }
inline void DeleteMemoryDc(HDC handle) { DeleteDC(handle); }
}  // namespace detail

using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
using UniqueFont = UniqueHandle<HFONT, detail::DeleteGdiObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, detail::DeleteGdiObject>;
using UniqueModule = UniqueHandle<HMODULE, detail::FreeLibraryModule>;
using UniqueIcon = UniqueHandle<HICON, detail::DestroyIconHandle>;
using UniqueMemoryDc = UniqueHandle<HDC, detail::DeleteMemoryDc>;  // from CreateCompatibleDC

// A screen device context, released when it goes.
class ScreenDc {
 public:
  ScreenDc() : m_dc(GetDC(nullptr)) {}
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() {
    if (m_dc != nullptr) ReleaseDC(nullptr, m_dc);
  }
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
};

// Selects a GDI object into a device context for as long as it lives.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (m_previous != nullptr && m_previous != HGDI_ERROR) SelectObject(m_dc, m_previous);
  }

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

}  // namespace win_toolkit
