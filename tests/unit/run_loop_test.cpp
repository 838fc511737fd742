#include "bench/run_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bench/progress_title.h"
#include "fakes/fake_device.h"
#include "fakes/fake_toolkit.h"
#include "fakes/scripted_clock.h"
#include "ui/window_titles.h"

namespace {

using bench::RunOutcome;
using seams::Event;
using seams::EventKind;

TEST(ProgressTitle, PercentTable) {
  struct Row {
    std::int32_t elapsed;
    std::int32_t duration;
    const char* suffix;
  };
  const Row rows[] = {
      {0, 10000, "0 %"},      {374, 1000, "37 %"},    {125, 1000, "12 %"},
      {135, 1000, "14 %"},    {995, 1000, "100 %"},   {1000, 1000, "100 %"},
      {1500, 1000, "100 %"},  {30, -1000, "-3 %"},    {0, -1000, "0 %"},
      {5, 0, "100 %"},        {0, 0, "0 %"},          {2147483647, 1, "100 %"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.elapsed) + " of " + std::to_string(row.duration));
    bench::ProgressTitleBuffer buffer;
    EXPECT_EQ(bench::FormatProgressTitle(ui::kWindowTitle,
                                         bench::PercentOfRun(row.elapsed, row.duration), buffer)
                  .Bytes(),
              std::string("Grafikkarten-Benchmark | Tessolar - ") + row.suffix);
  }
}

TEST(ProgressTitle, NonFiniteAndExtremeValues) {
  EXPECT_EQ(bench::ProgressInteger(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(bench::ProgressInteger(-std::numeric_limits<float>::infinity()),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(bench::ProgressInteger(-2.5f), -2);
  // Percent is rounded as a 32-bit float: 1/3 of the way is 33.333332, not 33.33...
  EXPECT_EQ(bench::PercentOfRun(1, 3), 100.0f / 3.0f);
}

TEST(ProgressTitle, OverlongWindowTitleIsCutAndTheProgressStaysWhole) {
  const std::string windowTitle(200, 'x');
  bench::ProgressTitleBuffer buffer;
  EXPECT_EQ(bench::FormatProgressTitle(encoding::Cp1252View::FromBytes(windowTitle),
                                       -std::numeric_limits<float>::infinity(), buffer)
                .Bytes(),
            std::string(bench::kLongestWindowTitle, 'x') + " - -9223372036854775808 %");
}

// A run against a scripted clock: every frame takes frameMs[i] (the last entry repeats).
struct RunFixture : ::testing::Test {
  fakes::FakeDevice device;
  fakes::FakeToolkit toolkit;
  fakes::ScriptedClock clock{1000};
  bench::TestScene scene{device};
  bench::RunState state;
  std::vector<std::uint32_t> frameMs{10};
  int frames = 0;

  void SetUp() override {
    scene.Built = true;
    scene.QuadFiltering = true;
    state.WindowTitle = ui::kWindowTitle;
    device.onPresent = [this] {
      const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(frames),
                                                  frameMs.size() - 1);
      clock.now += frameMs[i];
      ++frames;
    };
  }
  bench::RunOutcome Run(std::int32_t durationMs) {
    state.RunDurationMs = durationMs;
    return bench::PerformRun(state, scene, toolkit, clock, 0);
  }
};

TEST_F(RunFixture, SamplesEveryTwentyFramesFirstBlockFromRunStart) {
  frameMs = {50, 10};  // the first frame is slow: its time belongs to the first block
  EXPECT_EQ(Run(630), RunOutcome::Finished);  // 50 + 58 * 10 = 630 ms after 59 frames
  EXPECT_EQ(frames, 59);
  ASSERT_EQ(state.FrameSamples.size(), 2u);
  EXPECT_EQ(state.FrameSamples[0], 240.0f / 20.0f);  // 50 + 19 * 10
  EXPECT_EQ(state.FrameSamples[1], 10.0f);
  EXPECT_EQ(state.RunNumber, 1);
  EXPECT_EQ(toolkit.titles.size(), 59u);
  EXPECT_EQ(toolkit.titles.back(), "Grafikkarten-Benchmark | Tessolar - 100 %");
}

// The fine clock times the same blocks, read once at the run's start and once at each
// block's end, never per frame; here it runs on while the millisecond clock steps by 16 ms.
TEST_F(RunFixture, TheFineClockTimesTheSameBlocksReadOncePerBlock) {
  frameMs = {0};
  clock.fineNs = 0;
  device.onPresent = [this] {
    ++frames;
    clock.fineNs += 250'000;                   // 0.25 ms a frame
    if (frames % 64 == 0) clock.now += 16;     // the coarse clock's step
  };
  EXPECT_EQ(Run(64), RunOutcome::Finished);   // four steps of 16 ms: 256 frames
  EXPECT_EQ(frames, 256);
  EXPECT_EQ(clock.fineReadings, 1 + 12);      // the start and 12 whole blocks
  ASSERT_EQ(state.FineFrameSamples.size(), 12u);
  for (const float sample : state.FineFrameSamples) EXPECT_EQ(sample, 0.25f);
  ASSERT_EQ(state.FrameSamples.size(), 12u);
  EXPECT_EQ(state.FrameSamples[0], 0.0f);  // blocks that read 0 ms or a whole step
  EXPECT_EQ(state.FrameSamples[3], 0.8f);
  Run(64);
  EXPECT_EQ(state.FineFrameSamples.size(), 12u) << "emptied at the start of each run";
}

TEST_F(RunFixture, RunAcrossClockWrapLastsItsDuration) {
  clock.now = 0xFFFFFF00u;  // wraps 256 ms into the run
  frameMs = {7};
  EXPECT_EQ(Run(1000), RunOutcome::Finished);
  EXPECT_EQ(frames, 143);  // first frame ending at or after 1000 ms: 143 * 7 = 1001
  ASSERT_EQ(state.FrameSamples.size(), 7u);
  for (const float sample : state.FrameSamples) EXPECT_EQ(sample, 7.0f);
  EXPECT_EQ(toolkit.titles[35], "Grafikkarten-Benchmark | Tessolar - 25 %");  // 252 ms
  EXPECT_EQ(toolkit.titles[37], "Grafikkarten-Benchmark | Tessolar - 27 %");  // 266 ms
}

TEST_F(RunFixture, DurationOfZeroOrLessDrawsExactlyOneFrame) {
  for (const std::int32_t duration : {0, -1000, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(duration);
    frames = 0;
    EXPECT_EQ(Run(duration), RunOutcome::Finished);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(state.FrameSamples.empty());
  }
  EXPECT_EQ(state.RunNumber, 3);
}

TEST_F(RunFixture, StopRequestsEndTheRunAfterTheCurrentFrame) {
  struct Row {
    const char* name;
    Event event;
    RunOutcome result;
  };
  const Row rows[] = {
      {"close request", {EventKind::CloseRequest, 0, 0}, RunOutcome::Stopped},
      {"Escape shortcut", {EventKind::Shortcut, 0, 1}, RunOutcome::Stopped},
      {"other shortcut", {EventKind::Shortcut, 0, 0}, RunOutcome::Finished},
      {"timer", {EventKind::Timer, 0, 3}, RunOutcome::Finished},
      {"control", {EventKind::ControlActivated, 0, 101}, RunOutcome::Finished},
      {"another window's close request", {EventKind::CloseRequest, 7, 0}, RunOutcome::Finished},
      {"a close request for every window", {EventKind::CloseRequest, seams::kEveryWindow, 0},
       RunOutcome::Stopped},
      {"another window's shortcut of the same number", {EventKind::Shortcut, 7, 1},
       RunOutcome::Finished},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    frames = 0;
    int polls = 0;
    toolkit.onPoll = [&] {
      if (++polls == 5) toolkit.events.push_back(row.event);
    };
    EXPECT_EQ(Run(1000), row.result);
    EXPECT_EQ(frames, row.result == RunOutcome::Stopped ? 5 : 100);
  }
}

TEST_F(RunFixture, EachRunStartsWithEmptySamplesAndTheNextNumber) {
  EXPECT_EQ(Run(400), RunOutcome::Finished);
  EXPECT_EQ(state.FrameSamples.size(), 2u);
  EXPECT_EQ(Run(100), RunOutcome::Finished);
  EXPECT_TRUE(state.FrameSamples.empty());  // 10 frames: no complete block
  EXPECT_EQ(state.RunNumber, 2);
}

TEST_F(RunFixture, HiddenFramesCountTheirTimeAndTheNextRunStartsFromZero) {
  // Frames 11..25 find no window to be shown in; the first of them takes 40 ms (the frame
  // during which the window went away), the others 10 ms each.
  frameMs = {10};
  device.onPresent = [this] {
    ++frames;
    device.hidden = frames >= 11 && frames <= 25;
    clock.now += frames == 11 ? 40 : 10;
  };
  EXPECT_EQ(Run(1000), RunOutcome::Finished);
  EXPECT_EQ(state.HiddenFrames, 15);
  EXPECT_EQ(state.HiddenMs, 40 + 14 * 10);
  EXPECT_EQ(state.FrameSamples.size(), 4u) << "hidden frames are sampled like any other";

  device.onPresent = [this] {
    ++frames;
    device.hidden = false;
    clock.now += 10;
  };
  EXPECT_EQ(Run(200), RunOutcome::Finished);
  EXPECT_EQ(state.HiddenFrames, 0);
  EXPECT_EQ(state.HiddenMs, 0);
}

// A device lost for good ends the run at the frame that found it, before that frame is
// counted, timed or shown in the title, and whatever the events say; a lost device stays lost.
TEST_F(RunFixture, ALostDeviceEndsTheRunAtOnceWithoutCountingTheFrame) {
  for (const int lostAt : {1, 20, 27}) {
    SCOPED_TRACE(lostAt);
    frames = 0;
    toolkit.titles.clear();
    device.lost = false;
    scene.DeviceLost = false;
    device.onPresent = [this, lostAt] {
      ++frames;
      device.lost = frames >= lostAt;
      device.hidden = frames > 10;  // a lost frame is not a hidden one
      clock.now += 10;
    };
    toolkit.onPoll = [this] { toolkit.events.push_back({EventKind::Timer, 0, 3}); };
    EXPECT_EQ(Run(1000), RunOutcome::DeviceLost);
    EXPECT_EQ(frames, lostAt);
    EXPECT_EQ(state.FrameCount, lostAt - 1);
    EXPECT_EQ(state.FrameSamples.size(), static_cast<std::size_t>((lostAt - 1) / 20));
    EXPECT_EQ(state.HiddenFrames, std::max(0, lostAt - 1 - 10));
    EXPECT_EQ(toolkit.titles.size(), static_cast<std::size_t>(lostAt - 1));
    EXPECT_TRUE(scene.DeviceLost);
  }
  EXPECT_EQ(Run(1000), RunOutcome::DeviceLost) << "the next run ends at its first frame";
  EXPECT_EQ(state.FrameCount, 0);
}

TEST(DrawTestFrame, ClearsDrawsHundredQuadsAndPresents) {
  fakes::FakeDevice device;
  bench::TestScene scene{device};
  bench::NoiseSource noise(7);
  ASSERT_TRUE(bench::BuildTestScene(scene, noise));
  device.log.clear();
  bench::DrawTestFrame(scene);
  std::vector<std::string> expected{"clear 0", "begin bilinear"};
  for (int i = 0; i < 100; ++i) expected.emplace_back("quad 1 0,0 512x512 255");
  expected.emplace_back("end");
  expected.emplace_back("present");
  EXPECT_EQ(device.log, expected);

  device.passWorks = false;  // the quads are dropped, the black frame still presented
  device.log.clear();
  bench::DrawTestFrame(scene);
  EXPECT_EQ(device.log, (std::vector<std::string>{"clear 0", "begin bilinear", "present"}));
}

TEST(NoiseTexture, TexelFromRandomColour) {
  EXPECT_EQ(bench::NoiseTexel(0u), 0xFF000000u);
  EXPECT_EQ(bench::NoiseTexel(16777215u), 0xFFFFFFFFu);
  EXPECT_EQ(bench::NoiseTexel(0x0000FFu), 0xFFFF0000u);  // red: low byte in, bits 16-23 out
  EXPECT_EQ(bench::NoiseTexel(0x00FF00u), 0xFF00FF00u);
  EXPECT_EQ(bench::NoiseTexel(0xFF0000u), 0xFF0000FFu);  // blue: high byte in, bits 0-7 out
  EXPECT_EQ(bench::NoiseTexel(0x123456u), 0xFF563412u);
}

TEST(NoiseTexture, FilledRowByRowFromTheRandomSequence) {
  fakes::FakeDevice device;
  bench::TestScene scene{device};
  bench::NoiseSource noise(12345);
  ASSERT_TRUE(bench::BuildTestScene(scene, noise));
  EXPECT_TRUE(scene.QuadFiltering);
  EXPECT_EQ(device.log, (std::vector<std::string>{"texture 1 1024x1024", "unlock 1"}));
  ASSERT_EQ(device.texels.size(), 1024u * 1024u);

  bench::NoiseSource twin(12345);
  for (std::size_t i = 0; i < device.texels.size(); ++i) {
    const std::uint32_t expected = bench::NoiseTexel(twin.NoiseRandom(16777215u));
    if (device.texels[i] != expected) {
      FAIL() << "texel (" << i % 1024 << ", " << i / 1024 << ")";
    }
  }
  // A different seed gives a different picture.
  fakes::FakeDevice other;
  bench::TestScene otherScene{other};
  bench::NoiseSource otherNoise(12346);
  ASSERT_TRUE(bench::BuildTestScene(otherScene, otherNoise));
  EXPECT_NE(other.texels, device.texels);
}

TEST(NoiseTexture, RandomRangeIsInclusive) {
  bench::NoiseSource noise(1);
  std::uint32_t highest = 0;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(noise.NoiseRandom(0), 0u);
    const std::uint32_t v = noise.NoiseRandom(3);
    ASSERT_LE(v, 3u);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(highest, 3u);
}

TEST(NoiseTexture, MissingTextureLeavesNothingToDraw) {
  fakes::FakeDevice device;
  device.textureWorks = false;
  bench::TestScene scene{device};
  bench::NoiseSource noise(1);
  EXPECT_FALSE(bench::BuildTestScene(scene, noise));
  device.log.clear();
  bench::DrawTestFrame(scene);
  EXPECT_EQ(device.log, (std::vector<std::string>{"clear 0", "present"}));
}

}  // namespace
