#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace os {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (stdin for reading,
// stdout and stderr for writing). To be called first in main, before anything opens a file:
// a file opened while one of them is closed takes its number, so that the X connection, for
// one, would receive whatever is printed to stdout or stderr. Where /dev/null cannot be
// opened, a pipe end stands in: stdin then reads end of file, and writes to stdout or stderr
// fail with EPIPE.
void OpenClosedStandardStreams();

// The program's standard output and error, which take UTF-8 and write it as the place they
// lead to shows it. From posix_os/, in the encoding of the user's locale (LC_ALL, LC_CTYPE,
// LANG), a character it lacks transliterated or "?"; UTF-8 unchanged under a UTF-8 locale
// and under the C locale by either of its names. From win_os/, UTF-16 to a console and
// UTF-8 to a file or pipe. They are std::cout
// and std::cerr, which write the same way from the first call on.
std::ostream& ProgramOutput();
std::ostream& ProgramErrors();

// UTF-8 text as the two streams above would write it to a file, for a line that is written
// to the descriptor directly (prepared while memory is there, for a moment it is not).
std::string EncodeForStandardStreams(std::string_view utf8);

}  // namespace os
