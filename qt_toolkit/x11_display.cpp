#include "qt_toolkit/x11_display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "qt_toolkit/x11_connection.h"

namespace qt_toolkit {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A property's bytes as text up to its first NUL; empty when the window has none.
std::string TextProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) {
  if (property == XCB_ATOM_NONE) return {};
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr));
  if (reply == nullptr || reply->format != 8) return {};
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return std::string(bytes, static_cast<std::size_t>(length)).c_str();
}

// Printable ASCII is kept, everything else (UTF-8 sequences, control characters) becomes
// "?": the name goes into a line of code page 1252 text.
std::string Printable(const std::string& text) {
  std::string result;
  for (const char c : text) result += (c >= 0x20 && c < 0x7F) ? c : '?';
  return result;
}

// The selection a compositing manager of the default screen owns, _NET_WM_CM_S<screen>.
xcb_atom_t CompositingSelection(xcb_connection_t* connection) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  const int screen = DefaultScreen(x11->display());
  return InternAtom(connection, "_NET_WM_CM_S" + std::to_string(screen), false);
}

// The name a compositing manager's selection window carries: _NET_WM_NAME, WM_NAME or the
// instance of WM_CLASS, a generic name where it has none.
std::string OwnerName(xcb_connection_t* connection, xcb_window_t owner) {
  std::string name = TextProperty(connection, owner, InternAtom(connection, "_NET_WM_NAME", true),
                                  InternAtom(connection, "UTF8_STRING", false));
  if (name.empty()) name = TextProperty(connection, owner, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
  if (name.empty()) {
    // WM_CLASS is instance NUL class NUL: the instance name comes first.
    name = TextProperty(connection, owner, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  }
  return name.empty() ? std::string("ohne Namen") : Printable(name);
}

using ScreenResources = Reply<xcb_randr_get_screen_resources_current_reply_t>;

// The screen's CRTCs, outputs and modes as RandR tells them; nullptr without RandR.
ScreenResources ReadScreenResources(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  if (randr == nullptr || !randr->present) return nullptr;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  return ScreenResources(xcb_randr_get_screen_resources_current_reply(
      connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
}

}  // namespace

std::string CompositingManagerName() {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return {};
  const xcb_atom_t selection = CompositingSelection(connection);
  if (selection == XCB_ATOM_NONE) return {};
  Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, selection), nullptr));
  if (owner == nullptr || owner->owner == XCB_WINDOW_NONE) return {};
  return OwnerName(connection, owner->owner);
}

void RequestCompositorBypass(std::uintptr_t topLevel) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || topLevel == 0) return;
  const xcb_atom_t bypass = InternAtom(connection, "_NET_WM_BYPASS_COMPOSITOR", false);
  if (bypass == XCB_ATOM_NONE) return;
  const std::uint32_t on = 1;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(topLevel),
                      bypass, XCB_ATOM_CARDINAL, 32, 1, &on);
  xcb_flush(connection);
}

double RefreshRateAt(int x, int y) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return 0.0;
  const ScreenResources resources = ReadScreenResources(connection);
  if (resources == nullptr) return 0.0;
  const xcb_randr_crtc_t* crtcs =
      xcb_randr_get_screen_resources_current_crtcs(resources.get());
  const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  const xcb_randr_mode_info_t* modes =
      xcb_randr_get_screen_resources_current_modes(resources.get());
  const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
  for (int c = 0; c < crtcCount; ++c) {
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        connection,
        xcb_randr_get_crtc_info(connection, crtcs[c], resources->config_timestamp), nullptr));
    if (crtc == nullptr || crtc->mode == XCB_NONE) continue;
    if (x < crtc->x || y < crtc->y || x >= crtc->x + crtc->width ||
        y >= crtc->y + crtc->height) {
      continue;
    }
    for (int m = 0; m < modeCount; ++m) {
      const xcb_randr_mode_info_t& mode = modes[m];
      if (mode.id != crtc->mode) continue;
      double lines = mode.vtotal;
      if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) lines *= 2.0;
      if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) lines /= 2.0;
      if (mode.htotal == 0 || lines <= 0.0) return 0.0;
      return static_cast<double>(mode.dot_clock) / (mode.htotal * lines);
    }
    return 0.0;
  }
  return 0.0;
}

VisibilityWatch::VisibilityWatch(std::uintptr_t window)
    : m_window(static_cast<std::uint32_t>(window)) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || window == 0) return;
  // Qt selects its own events on the window; visibility changes are added to them.
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, m_window), nullptr));
  if (attributes == nullptr) return;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  xcb_change_window_attributes(connection, m_window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  QCoreApplication::instance()->installNativeEventFilter(this);
  m_installed = true;
}

VisibilityWatch::~VisibilityWatch() {
  if (m_installed && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

// Installed only on an X connection, so every message is an xcb event: one look at its
// type, and the window and state for the rare visibility change.
bool VisibilityWatch::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return false;
  const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
  if (visibility->window == m_window) {
    m_obscured = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
  }
  return false;
}

CompositorWatch::CompositorWatch() {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return;
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (xfixes == nullptr || !xfixes->present) return;
  // The extension answers only a client that has told it the version it speaks.
  Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
      connection, xcb_xfixes_query_version(connection, 1, 0), nullptr));
  m_selection = CompositingSelection(connection);
  if (version == nullptr || m_selection == XCB_ATOM_NONE) return;
  m_notifyType = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_xfixes_select_selection_input(connection, root, m_selection,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  xcb_flush(connection);
  QCoreApplication::instance()->installNativeEventFilter(this);
  m_installed = true;
}

CompositorWatch::~CompositorWatch() {
  if (!m_installed || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->removeNativeEventFilter(this);
  if (xcb_connection_t* connection = XConnection()) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_xfixes_select_selection_input(connection, root, m_selection, 0);
    xcb_flush(connection);
  }
}

std::string CompositorWatch::TakeStarted() { return std::exchange(m_started, {}); }

// Installed only on an X connection: one look at each event's type; the owner's name is
// asked only when a compositing manager has just taken the selection, which is rare.
bool CompositorWatch::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != m_notifyType) return false;
  const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
  if (notify->selection != m_selection) return false;
  if (notify->owner != XCB_WINDOW_NONE) m_started = OwnerName(XConnection(), notify->owner);
  return true;  // the program's own selection notice: nothing for Qt's clipboard
}

bool IsXWayland() {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return false;
  static const char kName[] = "XWAYLAND";
  Reply<xcb_query_extension_reply_t> extension(xcb_query_extension_reply(
      connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr));
  if (extension != nullptr && extension->present) return true;
  // XWayland before 23.1 has no extension of its own, but names its RandR outputs
  // XWAYLAND0, XWAYLAND1, ...
  const ScreenResources resources = ReadScreenResources(connection);
  if (resources == nullptr) return false;
  const xcb_randr_output_t* outputs =
      xcb_randr_get_screen_resources_current_outputs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
  for (int i = 0; i < count; ++i) {
    Reply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        connection,
        xcb_randr_get_output_info(connection, outputs[i], resources->config_timestamp),
        nullptr));
    if (output == nullptr) continue;
    const auto* name =
        reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get()));
    const int length = xcb_randr_get_output_info_name_length(output.get());
    if (length >= 8 && std::memcmp(name, kName, 8) == 0) return true;
  }
  return false;
}

}  // namespace qt_toolkit
