#pragma once

#include <string>

// Whether an X server answers, and with a screen the program can draw on; asked from a
// forked child, so that a server that never answers costs no more than a timeout.
namespace startup {

// What the X server said to a connection made in a child process.
struct X11Answer {
  enum Kind : int { Usable, Refused, NoScreen, CannotDraw } kind = Refused;
  int screen = 0;     // the screen DISPLAY names
  int rootDepth = 0;  // of the named screen
};

// Asks the X server from a child process, so that a server that accepts the connection but
// never sends its setup reply (a stopped one) costs at most `timeoutMs`. False when the
// child gave no answer in time.
bool AskX11Bounded(const std::string& display, int timeoutMs, X11Answer& answer);

}  // namespace startup
