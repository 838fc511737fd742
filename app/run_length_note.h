#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/run_duration.h"

namespace app {

// How the first argument `argument` was read as the run length, when it is not a plain
// number of seconds: one line of code page 1252 text, without the program's prefix; empty
// for a plain number. `reading` is its lenient reading, with a magnitude held past
// bench::kLongestRunSeconds, and `runDurationMs` the run length it gave. Plain is what reads
// as the user meant without any rule of the lenient reading: blanks or TABs, an optional "+",
// decimal digits and nothing else, for 1 to bench::kLongestRunSeconds seconds.
//
// The line names the argument (bytes outside printable ASCII shown as "?", a long one cut
// short), what was read of it and why, and the runs that follows: "L\xE4ufe von 2 Sekunden",
// "L\xE4ufe von genau einem Bild". When the argument looks like an option ("-platform",
// "--"), `optionAdvice` ends the line: what to write instead on this platform.
std::string RunLengthNote(std::string_view argument, const bench::LenientReading& reading,
                          std::int32_t runDurationMs, std::string_view optionAdvice);

}  // namespace app
