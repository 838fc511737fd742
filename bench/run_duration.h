#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bench {

// Run length in ms when the command line names none.
inline constexpr std::int32_t kDefaultRunDurationMs = 10000;

// What the lenient reading of a whole number takes from a text: blanks and TABs skipped,
// one optional sign, "$" for hexadecimal, "%" for binary, digits up to the first other
// character.
struct LenientReading {
  std::size_t end = 0;  // octets read; the rest of the text plays no part
  bool hasDigits = false;
  bool negative = false;
  int base = 10;
  std::uint64_t wrapped = 0;    // the digits' value with 64-bit wrap-around, sign not applied
  std::uint64_t magnitude = 0;  // the digits' value held at `magnitudeCap` instead of wrapping
};
LenientReading ScanLenientInteger(std::string_view text, std::uint64_t magnitudeCap);

// Reads a whole number the lenient way (ScanLenientInteger), with 64-bit wrap-around; no
// digits give 0. It never fails.
std::int64_t ReadLenientInteger(std::string_view text);

// Run length from the first command-line argument (nullptr when there is none): seconds
// times 1000, wrapped to a signed 32-bit count of milliseconds; missing or empty gives 10000.
std::int32_t ReadRunDuration(const char* firstArgument);

}  // namespace bench
