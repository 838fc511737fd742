#pragma once

namespace os {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (stdin for reading,
// stdout and stderr for writing). To be called first in main, before anything opens a file:
// a file opened while one of them is closed takes its number, so that the X connection, for
// one, would receive whatever is printed to stdout or stderr. Where /dev/null cannot be
// opened, a pipe end stands in: stdin then reads end of file, and writes to stdout or stderr
// fail with EPIPE.
void OpenClosedStandardStreams();

}  // namespace os
