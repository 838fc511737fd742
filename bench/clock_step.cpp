#include "bench/clock_step.h"

#include <algorithm>

namespace bench {

std::int32_t MeasureClockStepMs(seams::Clock& clock) {
  constexpr int kTicks = 3;
  const std::int64_t startNs = clock.FineNowNs();
  std::uint32_t last = clock.NowMs();
  std::int32_t smallest = 0;
  int ticks = 0;
  while (ticks < kTicks && clock.FineNowNs() - startNs < kClockStepWaitNs) {
    const std::uint32_t now = clock.NowMs();
    if (now == last) continue;
    const std::int32_t step = seams::MsBetween(now, last);
    // Two readings back to back differ by one step; a negative one is no step.
    if (step > 0) smallest = smallest == 0 ? step : std::min(smallest, step);
    last = now;
    ++ticks;
  }
  return smallest;
}

bool ClockTooCoarse(std::int32_t stepMs, float meanFrameMs) {
  return stepMs > 0 && static_cast<float>(stepMs) > meanFrameMs;
}

}  // namespace bench
