#pragma once

#include <iosfwd>

namespace platform {

// Chooses the window system before Qt starts, and checks that it can be reached, so that
// a missing display ends the program with a clear line instead of Qt's abort.
//
// When the user has chosen no Qt platform (QT_QPA_PLATFORM unset or empty, no -platform
// option), the program asks for X11 ("xcb"; XWayland on a Wayland desktop): window
// placement and frame extents are X11's. A chosen platform is kept. Returns false, after
// one German line on `err` naming the display it tried, when no platform of the choice can
// be reached; xcb and Wayland are tried by connecting, any other platform is left to Qt.
// Call before the QApplication exists; `argv` is not changed.
bool PrepareDisplay(int argc, char** argv, std::ostream& err);

}  // namespace platform
