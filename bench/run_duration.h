#pragma once

#include <cstdint>
#include <string_view>

namespace bench {

// Run length in ms when the command line names none.
inline constexpr std::int32_t kDefaultRunDurationMs = 10000;

// Reads a whole number the lenient way: blanks and TABs skipped, one optional sign,
// "$" for hexadecimal, "%" for binary, digits up to the first other character, 64-bit
// wrap-around; no digits give 0. It never fails.
std::int64_t ReadLenientInteger(std::string_view text);

// Run length from the first command-line argument (nullptr when there is none): seconds
// times 1000, wrapped to a signed 32-bit count of milliseconds; missing or empty gives 10000.
std::int32_t ReadRunDuration(const char* firstArgument);

}  // namespace bench
