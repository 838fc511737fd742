#include "qt_toolkit/x11_title.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qt_toolkit {
namespace {

xcb_atom_t Intern(xcb_connection_t* connection, std::string_view name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

bool X11TitleWriter::Resolve() {
  m_resolved = true;
  auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
  auto* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return false;
  m_netWmName = Intern(connection, "_NET_WM_NAME");
  m_utf8String = Intern(connection, "UTF8_STRING");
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
