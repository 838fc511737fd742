#pragma once

#include <optional>

#include <QRect>
#include <QWidget>

#include "qt_toolkit/frame_extents.h"

namespace qt_toolkit {

// Frame extents the window manager gives in device pixels, in the window's own units at
// `ratio` device pixels per unit (within a pixel at fractional factors).
FrameExtents InWindowUnits(FrameExtents devicePixels, qreal ratio);

// Sizes and moves `widget` so that its client area is `width` by `height` and its outer
// rectangle (client plus `frame`, device pixels) is centred on `ownerOuter`, or on the
// screen, shrunk to fit, when there is no owner. A dialog keeps its size.
void PlaceWindow(QWidget* widget, int width, int height, const std::optional<QRect>& ownerOuter,
                 FrameExtents frame);

// The outer rectangle of `widget` in its own units: by the frame extents it carries when
// `titled`, the client rectangle when not.
QRect OuterRect(QWidget* widget, bool titled);

}  // namespace qt_toolkit
