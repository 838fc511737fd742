#pragma once

#include <QWindow>

#include <cstdint>
#include <string_view>

namespace qt_toolkit {

// Window titles written straight onto the X connection of Qt's xcb platform, as that
// platform writes them for a title of printable ASCII: _NET_WM_NAME as UTF8_STRING and
// WM_NAME as STRING, then a flush. Costs two requests, none of Qt's bookkeeping.
class X11TitleWriter {
 public:
  // False, with nothing written, without an X11 connection, for window 0, and for a title
  // that Qt would write differently (empty, a byte outside printable ASCII, the "[*]"
  // placeholder).
  bool Write(WId window, std::string_view title);

  // While titles are written this way, their notices (and the window manager's
  // _NET_WM_VISIBLE_NAME) would wake Qt's X reader on every write, only to be dropped:
  // the window's event mask on Qt's connection loses PropertyChangeMask. Returns the mask
  // selected before (one round trip), or 0 with nothing changed (no connection, no such
  // window, no property notices selected).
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
