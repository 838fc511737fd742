#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "encoding/cp1252_text.h"

// The program's lines on stderr, from every room that says something there: each begins
// with kMessagePrefix, so that a user who starts the benchmark from a script or a
// terminal sees which program spoke.
namespace encoding {

inline constexpr std::string_view kMessagePrefix = "grafikkarten-benchmark: ";

// kMessagePrefix and `text` as UTF-8, without a line end.
std::string MessageLine(Cp1252View text);

// MessageLine(text) and a line end on `err`, flushed. `err` takes UTF-8, as
// os::ProgramErrors() does.
void WriteMessageLine(std::ostream& err, Cp1252View text);

}  // namespace encoding
