#pragma once

#include <QWindow>

#include <cstdint>
#include <string_view>

// The progress title goes straight to the X server, once per frame.
//
// The run loop sets the benchmark window's title after every frame, so the title's cost is
// part of every frame's. Through Qt (QWidget::setWindowTitle on every frame, the property
// notices that come back dispatched by Qt, GLib's event dispatcher) the loop with a device
// that draws nothing took 12.86 us per frame against 8.91 us for plain Xlib doing the same
// work (benchmarks/compare-loop-cost, median of seven pairs: 1.43 times as long). With the
// title written here, the notices kept away from Qt and Qt's own dispatcher it takes
// 8.45 us against 9.11 us (0.94; figures in benchmarks/README.md). At 2,000 frames per
// second a frame has 500 us: a fast card's figure would show the difference.
//
// How the pieces work together (QtToolkit, qt_toolkit.cpp):
// - SetWindowTitle hands a title to X11TitleWriter::Write, which puts it onto the X window
//   as Qt's xcb platform would; a title Qt would write differently takes Qt's own path.
// - The widget is told the title later, once (TellTitle): before a window opens or closes,
//   before a wait, and when a widget is looked up (WindowWidget). The X window shows that
//   title already, so telling Qt changes nothing that can be seen; that is why the const
//   lookup may do it, and why the record's untold title and event mask are mutable.
// - TitleEchoFilter drops the property notices of title writes before Qt dispatches them:
//   two per frame from the writes themselves, and the window manager's
//   _NET_WM_VISIBLE_NAME in answer.
// - Once a window's placement is over (its frame extents notices are no longer needed),
//   DropPropertyNotices takes property notices off the window's event mask on Qt's
//   connection, so that they do not even wake Qt's X reader; telling the widget its title
//   selects Qt's mask again.
namespace qt_toolkit {

// Window titles written straight onto the X connection of Qt's xcb platform, as that
// platform writes them for a title of printable ASCII: _NET_WM_NAME as UTF8_STRING and
// WM_NAME as STRING, then a flush: two requests, none of Qt's bookkeeping.
class X11TitleWriter {
 public:
  // False, with nothing written, without an X11 connection, for window 0, and for a title
  // that Qt would write differently (empty, a byte outside printable ASCII, the "[*]"
  // placeholder).
  bool Write(WId window, std::string_view title);

  // Takes PropertyChangeMask off the window's event mask on Qt's connection. Returns the
  // mask selected before (one round trip), or 0 with nothing changed (no connection, no
  // such window, no property notices selected).
  std::uint32_t DropPropertyNotices(WId window) const;
  // Selects `mask`, as returned by DropPropertyNotices, on the window again.
  void SelectEvents(WId window, std::uint32_t mask) const;

 private:
  bool Resolve();

  bool m_resolved = false;
  void* m_connection = nullptr;  // xcb_connection_t, looked up once
  std::uint32_t m_netWmName = 0;
  std::uint32_t m_utf8String = 0;
};

}  // namespace qt_toolkit
