#pragma once

#include <windows.h>

#include <optional>

namespace win_toolkit {

// The window styles of the program's two kinds of window. A titled window has a title bar
// with the window menu and the close box, no minimise or maximise box and no sizing border;
// a pop-up window has no frame at all.
inline constexpr DWORD kPopupStyle = WS_POPUP;
inline constexpr DWORD kTitledStyle = WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kWindowExStyle = 0;

// A window's outer rectangle in screen pixels: the frame and title bar included.
struct OuterRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const OuterRect&) const = default;
};

// How many pixels a window of `style` adds around its client area on each side.
struct FrameSize {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const FrameSize&) const = default;
};
FrameSize FrameOf(DWORD style, DWORD exStyle);

// Where a window with a client area of clientWidth x clientHeight goes.
// Without an owner it is centred on the screen (screenWidth x screenHeight, origin 0, 0) by
// its outer size, after an outer size larger than the screen has been reduced to it. With an
// owner it keeps its size and is centred on the owner's outer rectangle; a left or top edge
// that would be negative becomes 0. Halves are truncated towards zero.
OuterRect PlaceWindow(int clientWidth, int clientHeight, FrameSize frame, int screenWidth,
                      int screenHeight, const std::optional<OuterRect>& owner);

}  // namespace win_toolkit
