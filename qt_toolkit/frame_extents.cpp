#include "qt_toolkit/frame_extents.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "qt_toolkit/x11_connection.h"

namespace qt_toolkit {
namespace {

// The process has one X connection; its atoms are interned once.
xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection) {
  static const xcb_atom_t atom = InternAtom(connection, "_NET_FRAME_EXTENTS");
  return atom;
}

xcb_window_t Root(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool Supports(xcb_connection_t* connection, xcb_atom_t wanted) {
  const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE) return false;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, Root(connection), supported, XCB_ATOM_ATOM, 0, 4096);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply == nullptr) return false;
  bool found = false;
  if (reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  std::free(reply);
  return found;
}

void SendRequest(xcb_connection_t* connection, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(connection, 0, Root(connection),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

// A plain titled top-level of fixed size, never mapped: what the window manager would
// frame it with tells what it does for the program's windows.
xcb_window_t CreateProbe(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  // WM_NORMAL_HINTS: program-specified minimum and maximum size, equal.
  std::uint32_t hints[18] = {};
  hints[0] = 16 | 32;
  hints[5] = hints[7] = 200;
  hints[6] = hints[8] = 100;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  return window;
}

std::optional<FrameExtents> Read(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection, 0, window, FrameExtentsAtom(connection), XCB_ATOM_CARDINAL, 0, 4);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply == nullptr) return std::nullopt;
  std::optional<FrameExtents> extents;
  if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                           static_cast<int>(values[2]), static_cast<int>(values[3])};
  }
  std::free(reply);
  return extents;
}

// The frame of a titled window of another program (a top edge above 0), from the window
// manager's client list; nullopt when there is none. That window may be resizable, and
// window managers give resizable windows a thicker bottom edge (a grip): the program's
// fixed-size windows are guessed to have a bottom edge as wide as the left one.
std::optional<FrameExtents> ForeignFrame(xcb_connection_t* connection) {
  const xcb_atom_t list = InternAtom(connection, "_NET_CLIENT_LIST");
  if (list == XCB_ATOM_NONE) return std::nullopt;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, Root(connection), list, XCB_ATOM_WINDOW, 0, 64);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply == nullptr) return std::nullopt;
  std::vector<xcb_get_property_cookie_t> asked;
  if (reply->format == 32) {
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i) {
      asked.push_back(xcb_get_property(connection, 0, windows[i], FrameExtentsAtom(connection),
                                       XCB_ATOM_CARDINAL, 0, 4));
    }
  }
  std::free(reply);
  std::optional<FrameExtents> found;
  for (const xcb_get_property_cookie_t& each : asked) {  // every reply is collected
    xcb_get_property_reply_t* extents = xcb_get_property_reply(connection, each, nullptr);
    if (extents == nullptr) continue;
    if (!found && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
      const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(extents));
      if (values[2] > 0) {
        found = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                             static_cast<int>(values[2]), static_cast<int>(values[0])};
      }
    }
    std::free(extents);
  }
  return found;
}

}  // namespace

std::optional<FrameExtents> ReadFrameExtents(WId window) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return std::nullopt;
  return Read(connection, static_cast<xcb_window_t>(window));
}

NativeEvent ClassifyNativeEvent(const QByteArray& eventType, const void* message) {
  // Every event of the program's windows comes through here, several per frame during a
  // run: the atoms are looked up once, and nothing else is asked per event.
  struct Atoms {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t visibleName = XCB_ATOM_NONE;
  };
  static const Atoms atoms = [] {
    Atoms found;
    if (xcb_connection_t* connection = XConnection()) {
      found.frameExtents = FrameExtentsAtom(connection);
      found.netWmName = InternAtom(connection, "_NET_WM_NAME");
      found.visibleName = InternAtom(connection, "_NET_WM_VISIBLE_NAME");
    }
    return found;
  }();
  if (message == nullptr || eventType != "xcb_generic_event_t") return NativeEvent::Other;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
      const xcb_atom_t atom = static_cast<const xcb_property_notify_event_t*>(message)->atom;
      if (atom == XCB_ATOM_NONE) return qt_toolkit::NativeEvent::Other;
      if (atom == atoms.frameExtents) return qt_toolkit::NativeEvent::FrameExtentsChange;
      if (atom == XCB_ATOM_WM_NAME || atom == atoms.netWmName || atom == atoms.visibleName) {
        return qt_toolkit::NativeEvent::TitleEcho;
      }
      return qt_toolkit::NativeEvent::Other;
    }
    default:
      return qt_toolkit::NativeEvent::Other;
  }
}

FrameExtentsGuide::~FrameExtentsGuide() { DropProbe(); }

void FrameExtentsGuide::Prepare() {
  if (m_prepared) return;
  m_prepared = true;
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return;
  m_requestSupported = Supports(connection, InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS"));
  if (!m_requestSupported) return;
  m_probe = CreateProbe(connection);
  SendRequest(connection, m_probe);
  m_probeSent = std::chrono::steady_clock::now();
}

void FrameExtentsGuide::DropProbe() {
  xcb_connection_t* connection = XConnection();
  if (m_probe == 0 || connection == nullptr) return;
  xcb_destroy_window(connection, m_probe);
  xcb_flush(connection);
  m_probe = 0;
}

bool FrameExtentsGuide::ProbeAnswered() {
  xcb_connection_t* connection = XConnection();
  if (m_probe == 0 || connection == nullptr) return false;
  m_probeExtents = Read(connection, m_probe);
  if (!m_probeExtents) return false;
  DropProbe();
  return true;
}

FrameExtents FrameExtentsGuide::Guess(bool owned) const {
  if (m_mapped[owned ? 1 : 0]) return *m_mapped[owned ? 1 : 0];
  if (m_mapped[owned ? 0 : 1]) return *m_mapped[owned ? 0 : 1];
  if (m_probeExtents) return *m_probeExtents;
  // The first titled window: other programs' windows show what frames this window manager
  // draws (on a desktop there is nearly always one).
  xcb_connection_t* connection = XConnection();
  const std::optional<FrameExtents> foreign =
      connection != nullptr ? ForeignFrame(connection) : std::nullopt;
  return foreign.value_or(FrameExtents{});
}

FrameExtents FrameExtentsGuide::Predict(WId window, bool owned) {
  Prepare();
  if (m_mapped[owned ? 1 : 0]) return *m_mapped[owned ? 1 : 0];
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || !m_requestSupported ||
      m_answers == Answers::OnlyAfterMapping) {
    return Guess(owned);
  }
  const auto xwindow = static_cast<xcb_window_t>(window);
  SendRequest(connection, xwindow);
  const auto asked = std::chrono::steady_clock::now();
  for (;;) {
    if (const std::optional<FrameExtents> extents = Read(connection, xwindow)) {
      m_answers = Answers::BeforeMapping;
      return *extents;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_answers == Answers::Unknown) {
      if (ProbeAnswered()) {
        m_answers = Answers::BeforeMapping;
      } else if (now - m_probeSent >= kAnswerWait) {
        // Asked long enough ago and still no word: answers come only after mapping.
        m_answers = Answers::OnlyAfterMapping;
        DropProbe();
        return Guess(owned);
      }
    }
    if (now - asked >= kAnswerWait) return Guess(owned);  // slow today; corrected once mapped
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void FrameExtentsGuide::Learn(bool owned, const FrameExtents& extents) {
  m_mapped[owned ? 1 : 0] = extents;
}

}  // namespace qt_toolkit
