#include "win_os/multimedia_clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <timeapi.h>

namespace win_os {

MultimediaClock::MultimediaClock() {
  LARGE_INTEGER frequency{};
  // Never fails on Windows XP and later; a zero would make every fine reading 0.
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    m_countsPerSecond = frequency.QuadPart;
  }
}

std::uint32_t MultimediaClock::NowMs() { return timeGetTime(); }

std::int64_t MultimediaClock::FineNowNs() {
  LARGE_INTEGER counter{};
  if (m_countsPerSecond == 0 || !QueryPerformanceCounter(&counter)) return 0;
  // Whole seconds and the rest apart, so that the product never overflows.
  const std::int64_t seconds = counter.QuadPart / m_countsPerSecond;
  const std::int64_t rest = counter.QuadPart % m_countsPerSecond;
  return seconds * 1000000000 + rest * 1000000000 / m_countsPerSecond;
}

}  // namespace win_os
