#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bench {

// Run length in ms when the command line names none.
inline constexpr std::int32_t kDefaultRunDurationMs = 10000;
// The longest run in whole seconds whose milliseconds fit into the signed 32-bit run length.
inline constexpr std::uint64_t kLongestRunSeconds = 2147483;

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

// The reading's whole number with 64-bit wrap-around and its sign applied; 0 without digits.
std::int64_t LenientValue(const LenientReading& reading);

// The run length of a first argument read as `reading`: its seconds times 1000, wrapped to a
// signed 32-bit count of milliseconds (no digits give 0, a run of one frame).
std::int32_t RunDurationMs(const LenientReading& reading);

}  // namespace bench
