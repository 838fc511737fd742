#include "qt_toolkit/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace qt_toolkit {

FrameExtents InWindowUnits(FrameExtents devicePixels, qreal ratio) {
  const auto units = [ratio](int pixels) { return qRound(pixels / ratio); };
  return {units(devicePixels.left), units(devicePixels.right), units(devicePixels.top),
          units(devicePixels.bottom)};
}

void PlaceWindow(QWidget* widget, int width, int height, const std::optional<QRect>& ownerOuter,
                 FrameExtents frame) {
  // The window manager counts in device pixels, the layout in the window's own units: they
  // differ when the desktop is scaled.
  frame = InWindowUnits(frame, widget->devicePixelRatioF());
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
  int outerWidth = width + frame.left + frame.right;
  int outerHeight = height + frame.top + frame.bottom;
  int left = 0;
  int top = 0;
  if (ownerOuter) {
    // A dialog keeps its size, even where it sticks out of a small screen.
    const QRect& outer = *ownerOuter;
    left = std::max(0, outer.left() + (outer.width() - outerWidth) / 2);
    top = std::max(0, outer.top() + (outer.height() - outerHeight) / 2);
  } else {
    outerWidth = std::min(outerWidth, available.width());
    outerHeight = std::min(outerHeight, available.height());
    left = available.left() + (available.width() - outerWidth) / 2;
    top = available.top() + (available.height() - outerHeight) / 2;
  }
  const int clientWidth = std::max(1, outerWidth - frame.left - frame.right);
  const int clientHeight = std::max(1, outerHeight - frame.top - frame.bottom);
  widget->setFixedSize(clientWidth, clientHeight);
  widget->setGeometry(left + frame.left, top + frame.top, clientWidth, clientHeight);
}

QRect OuterRect(QWidget* widget, bool titled) {
  // Qt's own frameGeometry() can lag behind a window manager that frames the window late
  // (fluxbox); the extents the window carries are current.
  const std::optional<FrameExtents> frame =
      titled ? ReadFrameExtents(widget->winId()) : FrameExtents{};
  if (!frame) return widget->frameGeometry();
  const FrameExtents units = InWindowUnits(*frame, widget->devicePixelRatioF());
  return widget->geometry().adjusted(-units.left, -units.top, units.right, units.bottom);
}

}  // namespace qt_toolkit
