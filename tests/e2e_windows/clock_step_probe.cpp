// Prints how far the system's timeGetTime moves when it moves, read back to back over up to
// 50 steps or 2 s: "smallest largest" in ms. The program measures its clock's step the same
// way before its first run, over fewer steps.
#include <windows.h>

#include <timeapi.h>

#include <algorithm>
#include <cstdio>

int main() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  DWORD last = timeGetTime();
  DWORD smallest = 0;
  DWORD largest = 0;
  for (int steps = 0; steps < 50;) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    if (now.QuadPart - start.QuadPart > 2 * frequency.QuadPart) break;
    const DWORD reading = timeGetTime();
    if (reading == last) continue;
    const DWORD step = reading - last;
    smallest = smallest == 0 ? step : std::min(smallest, step);
    largest = std::max(largest, step);
    last = reading;
    ++steps;
  }
  std::printf("%lu %lu\n", static_cast<unsigned long>(smallest),
              static_cast<unsigned long>(largest));
  return smallest > 0 ? 0 : 1;
}
