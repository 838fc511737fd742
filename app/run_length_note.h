#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/run_duration.h"
#include "encoding/cp1252_text.h"

namespace app {

// How the first argument `argument` was read as the run length, when it is not a plain
// number of seconds: one line of text, without the program's prefix; empty
// for a plain number. `reading` is its lenient reading, with a magnitude held past
// bench::kLongestRunSeconds, and `runDurationMs` the run length it gave. Plain is what reads
// as the user meant without any rule of the lenient reading: blanks or TABs, an optional "+",
// decimal digits and nothing else, for 1 to bench::kLongestRunSeconds seconds.
//
// The line names the argument (bytes outside printable ASCII shown as "?", a long one cut
// short), what was read of it and why, and the runs that follows: "Läufe von 2 Sekunden",
// "Läufe von genau einem Bild". When the argument looks like an option ("-platform",
// "--"), `optionAdvice` ends the line: what to write instead on this platform.
encoding::Cp1252String RunLengthNote(std::string_view argument,
                                     const bench::LenientReading& reading,
                                     std::int32_t runDurationMs,
                                     encoding::Cp1252View optionAdvice);

}  // namespace app
