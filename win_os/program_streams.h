#pragma once

#include <iosfwd>

// The program's output and error streams on Windows. The program is a GUI program, without a
// console of its own: its standard output and error are the handles it inherited (a file or
// a pipe: `grafikkarten-benchmark.exe 10 > ergebnis.txt`), else the console of the program
// that started it (os::OpenClosedStandardStreams attaches to it), else nothing, and then
// what is written goes nowhere, without an error.
//
// Both streams take UTF-8. A console is given the text as UTF-16 (WriteConsoleW), right on
// every console code page; a file or pipe gets the UTF-8 octets with each LF written as
// CR LF, as Windows' text files end their lines. A handle that does not take all it is given
// (a full disk, a pipe whose reader has gone) makes the stream fail.
namespace win_os {

// std::cout, writing to the standard output as it is when a flush comes. Written out when
// flushed, when 4 KiB are waiting, and at the program's end.
std::ostream& ProgramOutput();
// std::cerr, unbuffered: everything goes to the standard error at once, and each complete
// line also to the debugger's output (OutputDebugStringA, converted to the ANSI code page),
// where a debug-output viewer shows it to a user who has no console.
std::ostream& ProgramErrors();
// The standard output is a console, a file or a pipe: what ProgramOutput takes is seen.
bool HasStandardOutput();
// Makes std::cout and std::cerr the streams above. Idempotent; os::OpenClosedStandardStreams
// and the two functions above call it.
void InstallProgramStreams();

}  // namespace win_os
