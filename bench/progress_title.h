#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "encoding/cp1252_text.h"

namespace bench {

// Holds one progress title; the run loop keeps one for the whole run.
using ProgressTitleBuffer = std::array<char, 96>;

// Bytes of the window title a progress title keeps: the rest of the buffer is left for
// " - ", the longest 64-bit integer (20 characters) and " %".
inline constexpr std::size_t kLongestWindowTitle = std::tuple_size_v<ProgressTitleBuffer> - 25;

// elapsed * 100 / duration in 32-bit floats, capped at 100 (not capped below).
float PercentOfRun(std::int32_t elapsedMs, std::int32_t durationMs);

// The percentage as the title writes it: nearest integer, ties to even. Not-a-number,
// which only a zero-length run whose one frame took under a millisecond produces (0 / 0),
// is written as 0: no time has passed.
std::int64_t ProgressInteger(float percent);

// The benchmark window's title during a run: the window's own title, " - ", the percentage
// as ProgressInteger writes it and " %" ("Grafikkarten-Benchmark | Tessolar - 37 %").
// Written into `buffer`, which the result views until the next call; no allocation, since
// it runs once per measured frame. A window title longer than kLongestWindowTitle bytes is
// cut to that length, so that the progress always shows whole.
encoding::Cp1252View FormatProgressTitle(encoding::Cp1252View windowTitle, float percent,
                                         ProgressTitleBuffer& buffer);

}  // namespace bench
