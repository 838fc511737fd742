#include "qt_toolkit/x11_title.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "qt_toolkit/x11_connection.h"

namespace qt_toolkit {

bool X11TitleWriter::Resolve() {
  m_resolved = true;
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return false;
  m_netWmName = InternAtom(connection, "_NET_WM_NAME");
  m_utf8String = InternAtom(connection, "UTF8_STRING");
  if (m_netWmName != XCB_ATOM_NONE && m_utf8String != XCB_ATOM_NONE) m_connection = connection;
  return m_connection != nullptr;
}

bool X11TitleWriter::Write(WId window, std::string_view title) {
  if (window == 0 || title.empty() || title.find("[*]") != std::string_view::npos) return false;
  for (const char c : title) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  if (!m_resolved) Resolve();
  if (m_connection == nullptr) return false;
  auto* connection = static_cast<xcb_connection_t*>(m_connection);
  const auto length = static_cast<std::uint32_t>(title.size());
  const auto xwindow = static_cast<xcb_window_t>(window);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xwindow, m_netWmName, m_utf8String, 8,
                      length, title.data());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xwindow, XCB_ATOM_WM_NAME,
                      XCB_ATOM_STRING, 8, length, title.data());
  xcb_flush(connection);
  return true;
}

std::uint32_t X11TitleWriter::DropPropertyNotices(WId window) const {
  if (m_connection == nullptr || window == 0) return 0;
  auto* connection = static_cast<xcb_connection_t*>(m_connection);
  const auto xwindow = static_cast<xcb_window_t>(window);
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, xwindow), nullptr);
  if (attributes == nullptr) return 0;
  const std::uint32_t selected = attributes->your_event_mask;
  std::free(attributes);
  if ((selected & XCB_EVENT_MASK_PROPERTY_CHANGE) == 0) return 0;
  SelectEvents(window, selected & ~std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE});
  return selected;
}

void X11TitleWriter::SelectEvents(WId window, std::uint32_t mask) const {
  if (m_connection == nullptr || window == 0) return;
  auto* connection = static_cast<xcb_connection_t*>(m_connection);
  xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window),
                               XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
}

}  // namespace qt_toolkit
