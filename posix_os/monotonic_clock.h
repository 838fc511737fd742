#pragma once

#include "seams/clock.h"

namespace posix_os {

// CLOCK_MONOTONIC in whole milliseconds, truncated to 32 bits.
class MonotonicClock final : public seams::Clock {
 public:
  std::uint32_t NowMs() override;
};

}  // namespace posix_os
