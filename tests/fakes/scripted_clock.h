#pragma once

#include <cstdint>
#include <functional>

#include "seams/clock.h"

namespace fakes {

// A clock that moves only when told to: `now` is what the next reading returns. The fine
// clock reads `fineNs` when a test sets it, else `now` in nanoseconds plus 1 us for every
// fine reading so far (so that a wait bounded by it ends).
class ScriptedClock final : public seams::Clock {
 public:
  explicit ScriptedClock(std::uint32_t start = 0) : now(start) {}
  std::uint32_t NowMs() override {
    ++readings;
    if (onRead) onRead();
    return now;
  }
  std::int64_t FineNowNs() override {
    ++fineReadings;
    return fineNs >= 0 ? fineNs : static_cast<std::int64_t>(now) * 1000000 + fineReadings * 1000;
  }
  std::uint32_t now;
  std::int64_t fineNs = -1;
  int readings = 0;
  std::int64_t fineReadings = 0;
  std::function<void()> onRead;  // before each millisecond reading, e.g. to move the clock
};

}  // namespace fakes
