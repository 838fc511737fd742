#include "bench/run_duration.h"

#include <algorithm>

namespace bench {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

LenientReading ScanLenientInteger(std::string_view text, std::uint64_t magnitudeCap) {
  LenientReading reading;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    reading.negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && (text[i] == '$' || text[i] == '%')) {
    reading.base = text[i] == '$' ? 16 : 2;
    ++i;
  }
  const auto base = static_cast<std::uint64_t>(reading.base);
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= reading.base) break;
    reading.hasDigits = true;
    const auto value = static_cast<std::uint64_t>(digit);
    reading.wrapped = reading.wrapped * base + value;  // unsigned: the wrap-around is defined
    // Held below the cap before multiplying, so the magnitude itself never wraps.
    reading.magnitude = reading.magnitude > magnitudeCap / base
                            ? magnitudeCap
                            : std::min(reading.magnitude * base + value, magnitudeCap);
  }
  reading.end = i;
  return reading;
}

std::int64_t LenientValue(const LenientReading& reading) {
  const std::uint64_t value = reading.negative ? ~reading.wrapped + 1 : reading.wrapped;
  return static_cast<std::int64_t>(value);
}

std::int32_t RunDurationMs(const LenientReading& reading) {
  const auto seconds = static_cast<std::uint64_t>(LenientValue(reading));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds * 1000u));
}

}  // namespace bench
