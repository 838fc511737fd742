#pragma once

#include <iosfwd>

namespace startup {

// Chooses the window system before Qt starts, and checks that the program can show its
// windows there, so that the user gets one clear line instead of Qt's abort, a hang or
// frames nobody sees.
//
// When the user has chosen no Qt platform (QT_QPA_PLATFORM unset or empty, no -platform
// option), the program asks for X11 ("xcb"; XWayland on a Wayland desktop): window
// placement and frame extents are X11's. A chosen platform is kept when it shows windows
// on a screen (xcb, or Wayland with a compositor that answers); Qt's other platforms are
// refused. An X server or a Wayland compositor must answer within three seconds; an X
// server must have the screen DISPLAY names and a screen the program can draw on
// (TrueColor, 16 bits or more). A QT_SCALE_FACTOR that is no number above 0 is refused too.
//
// Returns false, after one German line on `err` that names what was tried, when the
// program cannot show its windows. Call before the QApplication exists and before any
// other thread is started (the X server is asked from a forked child); `argv` is not
// changed.
bool PrepareDisplay(int argc, char** argv, std::ostream& err);

// From now on the program ends with one German line on stderr and `exitCode`, without
// touching the connection again, when Qt reports that the connection to the display
// server broke (the server ended or was killed), and on Wayland when the compositor stops
// answering for three seconds (stopped, hung). Call after PrepareDisplay succeeded.
void EndOnLostDisplay(int exitCode);

}  // namespace startup
