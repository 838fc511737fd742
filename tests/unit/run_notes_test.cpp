#include "bench/run_notes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fakes/fake_device.h"
#include "fakes/fake_program_copies.h"

namespace {

using namespace encoding::literals;

// A 4 x 4 texture: the quad's pixels (0..1, 0..1) are the means of its 2 x 2 blocks.
const std::vector<std::uint32_t> kTexels = {
    0xFF000000, 0xFF040404, 0xFF100000, 0xFF100000,  //
    0xFF080808, 0xFF0C0C0C, 0xFF100000, 0xFF100000,  //
    0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FE00,  //
    0xFF0000FF, 0xFF0000FD, 0xFF00FF00, 0xFF00FF00,  //
};
// Means rounded to nearest: (0+4+8+12)/4 = 6; 0x10; blue (255*3+253)/4 = 254.5 -> 255;
// green (255*3+254)/4 = 254.75 -> 255.
const std::vector<std::uint32_t> kRight = {0xFF060606, 0xFF100000, 0xFF0000FF, 0xFF00FF00};

TEST(CheckPicture, ComparesEachPixelWithItsTexelMeanWithinOne) {
  bench::PictureCheck check = bench::CheckPicture(kRight, 2, 2, kTexels, 4);
  EXPECT_EQ(check.pixels, 4);
  EXPECT_EQ(check.wrongPixels, 0);
  EXPECT_EQ(check.largestDeviation, 0);

  std::vector<std::uint32_t> picture = kRight;
  picture[0] = 0x00070605;  // off by one in two channels, alpha ignored: still right
  check = bench::CheckPicture(picture, 2, 2, kTexels, 4);
  EXPECT_EQ(check.wrongPixels, 0);
  EXPECT_EQ(check.largestDeviation, 1);

  // A nearest-texel picture: the top-left texel of each block instead of the mean.
  picture = {kTexels[0], kTexels[2], kTexels[8], kTexels[10]};
  check = bench::CheckPicture(picture, 2, 2, kTexels, 4);
  EXPECT_EQ(check.wrongPixels, 1);  // only the first block's texels differ by more than 1
  EXPECT_EQ(check.largestDeviation, 6);

  picture = kRight;
  picture[3] = 0xFF00FF80;  // red or blue off by a lot in one pixel
  check = bench::CheckPicture(picture, 2, 2, kTexels, 4);
  EXPECT_EQ(check.wrongPixels, 1);
  EXPECT_EQ(check.largestDeviation, 0x80);
}

TEST(CheckPicture, PixelsBeyondTheQuadMustBeBlackAndShortBuffersCompareNothing) {
  // A 3 x 3 surface over a 4 x 4 texture: column 2 and row 2 lie beyond the 2 x 2 quad.
  std::vector<std::uint32_t> picture = {kRight[0], kRight[1], 0xFF000000,  //
                                        kRight[2], kRight[3], 0xFF000000,  //
                                        0xFF000000, 0xFF000000, 0xFF000001};
  bench::PictureCheck check = bench::CheckPicture(picture, 3, 3, kTexels, 4);
  EXPECT_EQ(check.pixels, 9);
  EXPECT_EQ(check.wrongPixels, 0);
  picture[2] = 0xFF203040;
  check = bench::CheckPicture(picture, 3, 3, kTexels, 4);
  EXPECT_EQ(check.wrongPixels, 1);
  EXPECT_EQ(check.largestDeviation, 0x40);

  check = bench::CheckPicture(std::vector<std::uint32_t>(3), 2, 2, kTexels, 4);
  EXPECT_EQ(check.pixels, 0);
  EXPECT_EQ(check.wrongPixels, 0);
}

TEST(DisplayRateDivisor, FigureNearTheRateOrItsHalfOrThirdWithASmallSpread) {
  struct Case {
    float fps;
    float deviation;
    double hz;
    int divisor;
  };
  const Case cases[] = {
      {60.0f, 0.1f, 60.0, 1},      // vsync at 60 Hz
      {59.5f, 0.5f, 59.95, 1},     // within 1 %
      {60.7f, 0.1f, 60.0, 0},      // 1,2 % off
      {60.0f, 1.2f, 60.0, 0},      // spread 2 %: an unsteady run, not the display
      {60.0f, 1.19f, 60.0, 1},
      {72.0f, 0.2f, 144.0, 2},     // half of 144 Hz
      {40.0f, 0.1f, 120.0, 3},     // a third of 120 Hz
      {30.0f, 0.1f, 120.0, 0},     // a quarter is not judged
      {200.0f, 0.5f, 60.0, 0},     // faster than the display: the card's figure
      {60.0f, 0.1f, 0.0, 0},       // rate unknown (Xvfb)
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 60.0, 0},  // a run without a figure
      {std::numeric_limits<float>::infinity(), 0.0f, 60.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bench::DisplayRateDivisor(c.fps, c.deviation, c.hz), c.divisor)
        << c.fps << " +- " << c.deviation << " at " << c.hz << " Hz";
  }
}

TEST(RunNotes, OneGermanLineEachNamingTheRunWithoutAColon) {
  EXPECT_EQ(bench::HiddenRunNote(2, 1530),
            "In Lauf 2 war das Benchmark-Fenster 1,53 s lang nicht zu sehen (minimiert, "
            "verdeckt, außerhalb des Bildschirms oder auf einer anderen Arbeitsfläche). "
            "Der Messwert ist mit ungestörten Läufen weniger gut vergleichbar."_cp1252);
  EXPECT_TRUE(bench::SmallSurfaceNote(1, 510, 373).Bytes().starts_with(
      "In Lauf 1 war die Zeichenfläche nur 510 × 373 Pixel groß statt 512 × 512,"_cp1252.Bytes()));
  bench::PictureCheck check;
  check.pixels = 262144;
  check.wrongPixels = 65536;
  check.largestDeviation = 97;
  EXPECT_NE(bench::WrongPictureNote(3, check).Bytes().find("(25,00 % der Pixel weichen ab, um bis "
                                                           "zu 97 von 255 Stufen)"),
            std::string::npos);
  EXPECT_NE(bench::DisplayRateNote(1, 143.856, 2, "Schalten Sie sie ab."_cp1252)
                .Bytes()
                .find("der Hälfte der Bildwiederholrate (143,86 Hz)"_cp1252.Bytes()),
            std::string::npos);
  for (const encoding::Cp1252String& text :
       {bench::HiddenRunNote(4, 10), bench::SmallSurfaceNote(4, 1, 1),
        bench::WrongPictureNote(4, check), bench::DisplayRateNote(4, 60.0, 1, "Ab."_cp1252),
        bench::DisplayRateNote(4, 60.0, 3, "Ab."_cp1252), bench::CompositorNote(4, "xcompmgr"),
        bench::OneBlockNote(4, 0.0f), bench::TooFewFramesNote(4, 19),
        bench::OtherCopyNote(4), bench::CoarseClockNote(4, 15, 0.25f, 100.0f, 1.0f)}) {
    const std::string_view note = text.Bytes();
    EXPECT_NE(note.find("Lauf 4 "), std::string::npos) << note;
    EXPECT_EQ(note.find(':'), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
    EXPECT_EQ(note.back(), '.') << note;
  }
}

TEST(FinishedRunNotes, AnUndisturbedRunGetsNone) {
  fakes::FakeDevice device;
  fakes::FakeProgramCopies copies;
  device.texels.assign(1024u * 1024u, 0xFF000000u);
  device.presentedFrame.assign(512u * 512u, 0xFF000000u);  // the scene over black texels
  device.refreshHz = 60.0;
  bench::RunState state;
  state.RunNumber = 1;
  state.FrameSamples = {91.0f, 92.0f};
  bench::RunResults results;
  results.AverageFps = 10.94f;
  results.FpsDeviation = 0.2f;
  EXPECT_TRUE(bench::FinishedRunNotes(device, copies, state, results, {}).empty());

  device.presentedFrame[512 * 511 + 511] = 0xFF000010u;  // one pixel off
  const std::vector<encoding::Cp1252String> notes =
      bench::FinishedRunNotes(device, copies, state, results, {});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].Bytes().find("(0,00 % der Pixel weichen ab, um bis zu 16 von 255 Stufen)"),
            std::string::npos);

  device.presentedFrame.clear();  // a device that cannot read back: nothing to judge
  EXPECT_TRUE(bench::FinishedRunNotes(device, copies, state, results, {}).empty());
}

// A device and run state whose run gives no note unless a test changes something.
struct QuietRun {
  QuietRun() {
    device.texels.assign(1024u * 1024u, 0xFF000000u);
    device.presentedFrame.assign(512u * 512u, 0xFF000000u);
    state.RunNumber = 2;
    state.FrameSamples = {100.0f, 101.0f};
    results.AverageFps = 9.95f;
    results.FpsDeviation = 0.05f;
  }
  std::vector<encoding::Cp1252String> Notes(const bench::RunCircumstances& circumstances = {}) {
    return bench::FinishedRunNotes(device, copies, state, results, circumstances);
  }
  fakes::FakeDevice device;
  fakes::FakeProgramCopies copies;
  bench::RunState state;
  bench::RunResults results;
};

// A figure at the display's rate ends with the device's own advice on vertical
// synchronisation: the note itself names no driver.
TEST(FinishedRunNotes, AFigureAtTheDisplayRateEndsWithTheDevicesAdvice) {
  QuietRun run;
  run.device.refreshHz = 9.95;
  const std::vector<encoding::Cp1252String> notes = run.Notes();
  ASSERT_EQ(notes.size(), 1u);
  const encoding::Cp1252View advice = run.device.ApiTexts().vsyncAdvice;
  ASSERT_FALSE(advice.empty());
  EXPECT_EQ(notes[0], bench::DisplayRateNote(2, 9.95, 1, advice));
  EXPECT_TRUE(notes[0].Bytes().ends_with(" " + std::string(advice.Bytes())));
}

// Too few frames for a block gives no figure at all; one block gives a spread of nothing.
TEST(FinishedRunNotes, ARunOfNoBlockOrOneBlockIsSaidToMeasureLittle) {
  struct Row {
    std::vector<float> samples;
    std::int32_t frames;
    encoding::Cp1252View note;  // empty: none
  };
  const Row rows[] = {
      {{}, 13,
       "In Lauf 2 wurden nur 13 Bilder gezeichnet, weniger als ein Block von 20 Bildern, daher "
       "hat der Lauf keinen Messwert (NaN). Ein längerer Lauf ergibt einen Messwert."_cp1252},
      {{}, 1,
       "In Lauf 2 wurde nur 1 Bild gezeichnet, weniger als ein Block von 20 Bildern, daher hat "
       "der Lauf keinen Messwert (NaN). Ein längerer Lauf ergibt einen Messwert."_cp1252},
      {{128.0f}, 20,
       "In Lauf 2 wurde nur ein Block von 20 Bildern gemessen, die Streuung (± 0,00) "
       "beruht also auf einer einzigen Blockzeit und sagt nichts darüber, wie "
       "gleichmäßig der Lauf war. Erst ein längerer Lauf mit mehreren Blöcken ergibt "
       "eine aussagekräftige Streuung."_cp1252},
      {{128.0f, 128.0f}, 40, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frames);
    QuietRun run;
    run.state.FrameSamples = row.samples;
    run.state.FrameCount = row.frames;
    run.results.FpsDeviation = row.samples.empty() ? NAN : 0.0f;
    const std::vector<encoding::Cp1252String> notes = run.Notes();
    ASSERT_EQ(notes.size(), row.note.empty() ? 0u : 1u);
    if (!row.note.empty()) {
      EXPECT_EQ(notes[0], row.note);
    }
  }
}

// Another copy of the program counts when it ran at any time of the run: at its start, at
// its end, or only in between (started and gone again, told by the count of starts).
TEST(FinishedRunNotes, AnotherCopyOfTheProgramDuringTheRunIsNoted) {
  struct Row {
    const char* name;
    bool atStart;
    bool atEnd;
    int startedMeanwhile;
    bool noted;
  };
  const Row rows[] = {
      {"alone", false, false, 0, false},
      {"running all along", true, true, 0, true},
      {"ended during the run", true, false, 0, true},
      {"started during the run", false, true, 1, true},
      {"started and ended during the run", false, false, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QuietRun run;
    run.copies.started = 7;
    run.copies.otherRunning = row.atStart;
    bench::RunCircumstances circumstances;
    bench::NoteRunStart(run.device, run.copies, circumstances);
    run.copies.otherRunning = row.atEnd;
    run.copies.started += static_cast<std::uint64_t>(row.startedMeanwhile);
    const std::vector<encoding::Cp1252String> notes = run.Notes(circumstances);
    ASSERT_EQ(notes.size(), row.noted ? 1u : 0u);
    if (row.noted) {
      EXPECT_EQ(notes[0], bench::OtherCopyNote(2));
    }
  }
  EXPECT_EQ(bench::OtherCopyNote(3),
            "In Lauf 3 lief der Grafikkarten-Benchmark zugleich noch ein weiteres Mal und beide "
            "können sich die Grafikkarte geteilt haben. Der Messwert ist mit ungestörten "
            "Läufen nicht vergleichbar. Beenden Sie den anderen Benchmark und wiederholen Sie "
            "die Messung."_cp1252);
}

// A clock step longer than the mean frame makes the spread the clock's: the note names the
// step and gives the fine clock's spread of the same blocks.
TEST(FinishedRunNotes, AClockTooCoarseForTheBlocksIsNamedWithTheFineClocksSpread) {
  struct Row {
    const char* name;
    std::int32_t step;
    std::vector<float> samples;
    std::vector<float> fine;
    encoding::Cp1252View note;  // empty: none
  };
  const Row rows[] = {
      {"10 frames a second on a 1 ms clock", 1, {100.0f, 101.0f}, {100.1f, 100.9f}, {}},
      {"4000 frames a second on a 15 ms clock", 15, {0.0f, 0.75f, 0.0f, 0.0f},
       {0.25f, 0.25f, 0.25f, 0.25f},
       "In Lauf 2 ging die Millisekundenuhr in Schritten von 15 ms, länger als ein Bild im "
       "Mittel dauerte (0,19 ms). Die Streuung (± 9237,60) gibt daher die Uhr an, nicht die "
       "Grafikkarte. Mit der feinen Uhr des Systems über dieselben Blöcke gemessen "
       "beträgt sie ± 0,00."_cp1252},
      {"every block read 0 ms", 16, {0.0f, 0.0f}, {0.2f, 0.3f},
       "In Lauf 2 ging die Millisekundenuhr in Schritten von 16 ms, länger als ein Bild im "
       "Mittel dauerte (0,00 ms). Die Streuung (± NaN) gibt daher die Uhr an, nicht die "
       "Grafikkarte. Mit der feinen Uhr des Systems über dieselben Blöcke gemessen "
       "beträgt sie ± 800,00."_cp1252},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QuietRun run;
    run.state.FrameSamples = row.samples;
    run.state.FineFrameSamples = row.fine;
    bench::RecordRunResult(row.samples, 2, run.results);
    bench::RunCircumstances circumstances;
    circumstances.clockStepMs = row.step;
    const std::vector<encoding::Cp1252String> notes = run.Notes(circumstances);
    ASSERT_EQ(notes.size(), row.note.empty() ? 0u : 1u);
    if (!row.note.empty()) {
      EXPECT_EQ(notes[0], row.note);
    }
  }
}

TEST(RecordRunNotes, NewestRunFirstOneParagraphANoteAndRunsWithoutNotesLeaveNoTrace) {
  bench::RunResults results;
  bench::RecordRunNotes({"In Lauf 1 a."_cp1252, "In Lauf 1 b."_cp1252}, results);
  bench::RecordRunNotes({}, results);
  EXPECT_EQ(results.NotesText, "In Lauf 1 a.\n\nIn Lauf 1 b."_cp1252);
  bench::RecordRunNotes({"In Lauf 3 c."_cp1252}, results);
  EXPECT_EQ(results.NotesText, "In Lauf 3 c.\n\nIn Lauf 1 a.\n\nIn Lauf 1 b."_cp1252);
}

TEST(FinishedRunNotes, ACompositorOfTheRunIsNamedWhetherAtItsStartEndOrInBetween) {
  struct Row {
    const char* name;
    const char* atStart;     // running before the first frame
    const char* meanwhile;   // started during the run, gone or not
    const char* atEnd;       // running after the last frame
    const char* named;       // in the note; nullptr: no note
  };
  const Row rows[] = {
      {"none", "", "", "", nullptr},
      {"at the start only", "xcompmgr", "", "", "xcompmgr"},
      {"at the end only", "", "", "picom", "picom"},
      {"from 26 % to 69 %", "", "xcompmgr", "", "xcompmgr"},
      {"one went, another came", "picom", "xcompmgr", "xcompmgr", "xcompmgr"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QuietRun run;
    run.device.compositor = row.atStart;
    bench::RunCircumstances circumstances;
    bench::NoteRunStart(run.device, run.copies, circumstances);
    run.device.compositorStarted = row.meanwhile;
    run.device.compositor = row.atEnd;
    const std::vector<encoding::Cp1252String> notes = run.Notes(circumstances);
    if (row.named == nullptr) {
      EXPECT_TRUE(notes.empty());
      continue;
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], bench::CompositorNote(2, row.named));
  }
}

TEST(FinishedRunNotes, ACompositorThatCameAndWentBeforeTheRunIsNotTheRuns) {
  QuietRun run;
  run.device.compositorStarted = "xcompmgr";  // during the results dialog before the run
  bench::RunCircumstances circumstances;
  bench::NoteRunStart(run.device, run.copies, circumstances);
  EXPECT_TRUE(run.Notes(circumstances).empty());
}

}  // namespace
