#include "bench/progress_title.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bench {

float PercentOfRun(std::int32_t elapsedMs, std::int32_t durationMs) {
  const float percent =
      static_cast<float>(elapsedMs) * 100.0f / static_cast<float>(durationMs);
  return percent > 100.0f ? 100.0f : percent;
}

std::int64_t ProgressInteger(float percent) {
  if (std::isnan(percent)) return 0;
  // Below the int64 range only -infinity can come (a clock running backwards over a
  // zero-length run); the hardware conversion would give the smallest value there too.
  if (percent < -9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::nearbyint(percent));  // ties to even
}

encoding::Cp1252View FormatProgressTitle(encoding::Cp1252View windowTitle, float percent,
                                         ProgressTitleBuffer& buffer) {
  char* const begin = buffer.data();
  char* end = begin + windowTitle.Bytes().copy(begin, kLongestWindowTitle);
  *end++ = ' ';
  *end++ = '-';
  *end++ = ' ';
  end = std::to_chars(end, begin + buffer.size() - 2, ProgressInteger(percent)).ptr;
  *end++ = ' ';
  *end++ = '%';
  // The title's bytes and ASCII after them.
  return encoding::Cp1252View::FromBytes({begin, static_cast<std::size_t>(end - begin)});
}

}  // namespace bench
