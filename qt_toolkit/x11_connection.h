#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace qt_toolkit {

// Qt's own connection to the X server; nullptr without a QGuiApplication on the xcb platform.
xcb_connection_t* XConnection();

// The atom of `name` on `connection` (one round trip); XCB_ATOM_NONE when the server
// cannot make it, or, with `onlyIfExists`, when no client has made it yet.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name,
                      bool onlyIfExists = false);

}  // namespace qt_toolkit
