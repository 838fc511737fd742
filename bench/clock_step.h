#pragma once

#include <cstdint>

#include "seams/clock.h"

namespace bench {

// How long MeasureClockStep waits at most for the millisecond clock to move, by the fine clock.
inline constexpr std::int64_t kClockStepWaitNs = 250'000'000;

// How far the millisecond clock moves when it moves: the smallest step of a few ticks read
// back to back (three, or what comes within kClockStepWaitNs). 0 when it did not move at all.
// Spins for up to a few of the clock's steps: never call it inside the timed frames.
std::int32_t MeasureClockStepMs(seams::Clock& clock);

// Whether a clock stepping by `stepMs` is too coarse for blocks whose frames took
// `meanFrameMs` on average: when a step is longer than a frame, a block of 20 frames spans
// fewer than 20 steps, and reading both of its ends to the step alone spreads the block
// times by up to about 2 % (a step's rounding has a spread of step / sqrt(6) per block).
// False for a clock that never moved and for a run without blocks (NaN).
bool ClockTooCoarse(std::int32_t stepMs, float meanFrameMs);

}  // namespace bench
