#include "bench/clock_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fakes/scripted_clock.h"

namespace {

// A millisecond clock that moves by the next of `steps` every `readsPerStep` readings.
struct SteppingClock {
  fakes::ScriptedClock clock{1000};
  std::vector<std::uint32_t> steps;
  int readsPerStep = 7;
  std::size_t next = 0;
  void Install() {
    clock.onRead = [this] {
      if (clock.readings % readsPerStep == 0 && !steps.empty()) {
        clock.now += steps[next++ % steps.size()];
      }
    };
  }
};

TEST(MeasureClockStepMs, TheSmallestOfAFewStepsWhateverTheClockReadsBetween) {
  struct Row {
    std::vector<std::uint32_t> steps;
    std::int32_t expected;
  };
  const Row rows[] = {
      {{1}, 1},
      {{16, 15, 16, 16, 15}, 15},  // a 15.625 ms clock
      {{10}, 10},
  };
  for (const Row& row : rows) {
    SteppingClock stepping;
    stepping.steps = row.steps;
    stepping.Install();
    EXPECT_EQ(bench::MeasureClockStepMs(stepping.clock), row.expected);
    EXPECT_LE(stepping.clock.readings, 4 * stepping.readsPerStep) << "three ticks are enough";
  }
}

TEST(MeasureClockStepMs, AClockThatNeverMovesIsWaitedForOnlySoLong) {
  fakes::ScriptedClock clock{500};  // its fine clock moves 1 us a reading
  EXPECT_EQ(bench::MeasureClockStepMs(clock), 0);
  EXPECT_LE(clock.fineReadings, bench::kClockStepWaitNs / 1000 + 2);
}

TEST(ClockTooCoarse, AStepLongerThanTheMeanFrame) {
  struct Row {
    std::int32_t step;
    float meanFrameMs;
    bool coarse;
  };
  const Row rows[] = {
      {1, 100.0f, false},   // 10 frames a second on a 1 ms clock
      {1, 1.0f, false},     // 1000 a second: a step is as long as a frame
      {1, 0.5f, true},      // 2000 a second
      {15, 16.0f, false},   // a 15.625 ms clock at 62.5 frames a second
      {15, 2.0f, true},     // and at 500
      {15, 0.0f, true},     // every block read 0 ms: +Infinity
      {0, 0.5f, false},     // a clock that never moved tells nothing
      {15, NAN, false},     // no block at all
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bench::ClockTooCoarse(row.step, row.meanFrameMs), row.coarse)
        << row.step << " ms against " << row.meanFrameMs;
  }
}

}  // namespace
