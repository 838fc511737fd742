#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace app {

// How the first argument was read as the run length, when it is not a plain number of
// seconds: one line of code page 1252 text, without the program's prefix; empty for a plain
// number and for no argument at all. Plain is what reads as the user meant without any
// rule of the lenient reading: blanks or TABs, an optional "+", decimal digits and nothing
// else, for 1 to 2147483 seconds (the longest run whose milliseconds fit in 32 bits).
//
// The line names the argument (bytes outside printable ASCII shown as "?", a long one cut
// short), what was read of it and why, and the runs that follows: "L\xE4ufe von 2 Sekunden",
// "L\xE4ufe von genau einem Bild". When the argument looks like an option ("-platform",
// "--"), `optionAdvice` ends the line: what to write instead on this platform.
std::string RunLengthNote(const char* firstArgument, std::string_view optionAdvice);

// Writes the note above, when there is one, to `err` as UTF-8 with the program's prefix.
void SayRunLengthNote(std::ostream& err, const char* firstArgument,
                      std::string_view optionAdvice);

}  // namespace app
