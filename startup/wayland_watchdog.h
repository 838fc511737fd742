#pragma once

#include <string>

namespace startup {

// From now on a thread of its own asks the Wayland compositor listening at `socketPath` for
// a round trip every `periodMs`, on a connection apart from Qt's. When one is not answered
// within `timeoutMs` (the compositor stopped: Qt would wait for it for ever inside a frame
// or an event wait), `line` (in stderr's encoding, with its line end) goes to stderr and the
// process ends at once with `exitCode`, without running destructors. A compositor that
// closes the connection or cannot be reached is asked again on a new one later: a
// compositor that ended is Qt's to report. The thread takes no signals. Call at most once.
void WatchWaylandCompositor(std::string socketPath, std::string line, int periodMs,
                            int timeoutMs, int exitCode);

}  // namespace startup
