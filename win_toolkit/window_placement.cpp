#include "win_toolkit/window_placement.h"

#include <algorithm>

namespace win_toolkit {

FrameSize FrameOf(DWORD style, DWORD exStyle) {
  RECT rect{0, 0, 0, 0};
  if (!AdjustWindowRectEx(&rect, style, FALSE, exStyle)) return {};
  return {-rect.left, -rect.top, rect.right, rect.bottom};
}

OuterRect PlaceWindow(int clientWidth, int clientHeight, FrameSize frame, int screenWidth,
                      int screenHeight, const std::optional<OuterRect>& owner) {
  OuterRect outer;
  outer.width = clientWidth + frame.left + frame.right;
  outer.height = clientHeight + frame.top + frame.bottom;
  if (owner) {
    outer.left = std::max(0, owner->left + (owner->width - outer.width) / 2);
    outer.top = std::max(0, owner->top + (owner->height - outer.height) / 2);
    return outer;
  }
  outer.width = std::min(outer.width, screenWidth);
  outer.height = std::min(outer.height, screenHeight);
  outer.left = (screenWidth - outer.width) / 2;
  outer.top = (screenHeight - outer.height) / 2;
  return outer;
}

}  // namespace win_toolkit
