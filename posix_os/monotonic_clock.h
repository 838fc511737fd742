#pragma once

#include "seams/clock.h"

namespace posix_os {

// CLOCK_MONOTONIC in whole milliseconds, truncated to 32 bits. The fine clock is
// CLOCK_MONOTONIC_RAW in nanoseconds: the same oscillator, never slewed by time
// synchronisation.
class MonotonicClock final : public seams::Clock {
 public:
  std::uint32_t NowMs() override;
  std::int64_t FineNowNs() override;
};

}  // namespace posix_os
