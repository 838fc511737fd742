#pragma once

// SIGTERM (kill, a session that ends), SIGINT (Ctrl+C in a terminal) and SIGHUP (the
// terminal closed) as the user's request to close the program, instead of ending it on the
// spot with a ticked box unsaved.
namespace startup {

// From now on each of these signals puts one byte into a pipe whose read end is returned
// (non-blocking, closed on exec), for the toolkit to turn into a close request; nothing else
// happens in the handler. A second such signal ends the process at once, by the signal's own
// default action, for a program that cannot act on the first (hung in a library call).
// Returns -1, and leaves the signals alone, when no pipe can be made. Call once, early in
// main, before any other thread starts (threads inherit the handlers, not a mask).
int CatchCloseSignals();

// Whether one of the signals has come since CatchCloseSignals.
bool CloseSignalCaught();

}  // namespace startup
