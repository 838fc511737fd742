#pragma once

#include <cstdint>

#include "seams/clock.h"

namespace win_os {

// The system's multimedia clock, timeGetTime(): milliseconds since Windows started, wrapping
// after 2^32 ms (49.7 days). Its resolution is whatever the system has set; this program
// never changes it (no timeBeginPeriod).
// The fine clock is the performance counter (QueryPerformanceCounter).
class MultimediaClock final : public seams::Clock {
 public:
  MultimediaClock();
  std::uint32_t NowMs() override;
  std::int64_t FineNowNs() override;

 private:
  std::int64_t m_countsPerSecond = 0;
};

}  // namespace win_os
