#include "bench/work_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_device.h"

namespace {

using namespace encoding::literals;

TEST(ExpectedFrameWork, HundredQuadsClippedToTheSurface) {
  const struct {
    int width;
    int height;
    std::uint64_t samples;
  } cases[] = {
      {512, 512, 26214400u},        // 100 x 512 x 512
      {512, 386, 100u * 512 * 386},  // a surface reduced to a small screen
      {300, 200, 100u * 300 * 200},
      {800, 600, 26214400u},         // the quads stay 512 x 512 on a larger surface
      {0, 512, 0u},
  };
  for (const auto& c : cases) {
    const bench::FrameWork work = bench::ExpectedFrameWork(c.width, c.height);
    EXPECT_EQ(work.samples, c.samples) << c.width << "x" << c.height;
    EXPECT_EQ(work.primitives, 200u);
  }
}

TEST(WorkShare, CutToTwoDecimalsAndTheSmallerOfSamplesAndTriangles) {
  const bench::FrameWork frame = bench::ExpectedFrameWork(512, 512);
  const struct {
    const char* name;
    seams::WorkCount count;
    const char* percent;
  } cases[] = {
      {"1 of 100 draws", {262144u, 2u}, "1,00"},
      {"one pixel short is not 100 %", {26214399u, 200u}, "99,99"},
      {"triangles not counted", {13107200u, std::nullopt}, "50,00"},
      {"fewer triangles than samples say", {26214400u, 20u}, "10,00"},
      {"nothing drawn", {0u, 0u}, "0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string note(bench::ShortWorkNote(4, c.count, frame).Bytes());
    EXPECT_NE(note.find(std::string(" nur ") + c.percent + " % der Arbeit"), std::string::npos)
        << note;
    // The form of every note after a run.
    EXPECT_EQ(note.rfind("In Lauf 4 hat der Treiber", 0), 0u) << note;
    EXPECT_EQ(note.find(':'), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
    EXPECT_EQ(note.back(), '.') << note;
  }
}

struct CountedFrame : ::testing::Test {
  fakes::FakeDevice device;
  bench::TestScene scene{device};

  void SetUp() override {
    ASSERT_TRUE(device.OpenSurface(0, 0, 0, 512, 512));
    bench::NoiseSource noise(1);
    ASSERT_TRUE(bench::BuildTestScene(scene, noise));
    device.log.clear();
  }
  std::string Note(int width = 512, int height = 512) {
    return std::string(bench::CheckedWorkNote(scene, 3, width, height).Bytes());
  }
};

TEST_F(CountedFrame, AWholeCountGivesNoNoteAndTheFrameIsAnOrdinaryOne) {
  EXPECT_EQ(Note(), "");
  std::vector<std::string> expected = {"clear 0", "count begin", "begin bilinear"};
  expected.insert(expected.end(), 100, "quad 1 0,0 512x512 255");
  expected.insert(expected.end(), {"end", "count end", "present"});
  EXPECT_EQ(device.log, expected) << "the timed frame's calls in its order, counted";
}

TEST_F(CountedFrame, ADriverThatDropsDrawsGetsTheNoteWithItsShare) {
  device.keepOneDrawIn = 100;
  EXPECT_EQ(Note(),
            "In Lauf 3 hat der Treiber nur 1,00 % der Arbeit eines Bildes ausgeführt (ein nach "
            "dem Lauf gezähltes Bild ergab 262144 statt 26214400 geschriebene Pixel und 2 "
            "statt 200 Dreiecke). Der Messwert gilt damit für weniger Arbeit, als die Testszene "
            "verlangt, und ist mit anderen Grafikkarten nicht vergleichbar."_cp1252.Bytes());

  device.countsPrimitives = false;  // Direct3D 9 counts samples alone
  device.keepOneDrawIn = 2;
  const std::string note = Note();
  EXPECT_NE(note.find("nur 50,00 % der Arbeit"), std::string::npos) << note;
  EXPECT_NE(note.find("ergab 13107200 statt 26214400 geschriebene Pixel)."), std::string::npos)
      << note;
}

TEST_F(CountedFrame, TheCountIsJudgedOnTheSurfaceItWasDrawnOn) {
  ASSERT_TRUE(device.OpenSurface(0, 0, 0, 512, 386));
  EXPECT_EQ(Note(512, 386), "") << "a small surface: less work, all of it done";
  device.keepOneDrawIn = 4;
  EXPECT_NE(Note(512, 386).find("ergab 4940800 statt 19763200 geschriebene Pixel und 50 statt"),
            std::string::npos);
}

TEST_F(CountedFrame, NothingIsSaidWithoutACount) {
  device.keepOneDrawIn = 100;
  device.canCount = false;
  EXPECT_EQ(Note(), "") << "a device that cannot count";
  EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "present"), 1)
      << "the frame is drawn all the same";

  device.canCount = true;
  device.passWorks = false;
  EXPECT_EQ(Note(), "") << "a pass that cannot begin: the quads were not dropped by the driver";
}

// A device lost at the counted frame's presentation may have counted anything: no count, no
// note, and the scene knows the device is gone.
TEST_F(CountedFrame, ADeviceLostAtTheCountedFrameGivesNoCountAndIsNoted) {
  device.keepOneDrawIn = 100;
  device.onPresent = [this] { device.lost = true; };
  EXPECT_FALSE(bench::CountFrameWork(scene).has_value());
  EXPECT_TRUE(scene.DeviceLost);
  EXPECT_EQ(Note(), "");
}

}  // namespace
