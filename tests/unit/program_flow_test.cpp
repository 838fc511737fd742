#include "app/program_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <sstream>

#include "bench/run_notes.h"
#include "encoding/cp1252_text.h"
#include "fakes/fake_device.h"
#include "fakes/fake_program_copies.h"
#include "fakes/fake_settings.h"
#include "fakes/fake_toolkit.h"
#include "fakes/full_output.h"
#include "app/output_lines.h"
#include "fakes/scripted_clock.h"
#include "fakes/scripted_user.h"

namespace {

using seams::Event;
using seams::EventKind;
using namespace encoding::literals;

// The options of a command line whose first argument is `argument` (nullptr: none).
app::Options RunsOf(const char* argument) {
  const char* argv[] = {"grafikkarten-benchmark", argument, nullptr};
  return app::ReadOptions(argument == nullptr ? 1 : 2, argv, {});
}

struct FlowFixture : ::testing::Test {
  fakes::FakeSettingsSource config;  // the hint is switched off unless a test says otherwise
  fakes::FakeToolkit toolkit;
  fakes::FakeDevice device;
  fakes::ScriptedClock clock{5000};
  fakes::FakeProgramCopies copies;
  std::ostringstream out;
  std::ostringstream err;
  app::World world{toolkit, device, clock, copies, config, out, err, 42};
  int frames = 0;

  void SetUp() override {
    config.file = "HideTip = 1\r\n";
    device.onPresent = [this] {
      clock.now += 10;
      ++frames;
    };
  }
  // Escape arrives with the poll after frame `frame`.
  void EscapeAfterFrame(int frame) {
    toolkit.onPoll = [this, frame] {
      if (frames == frame) toolkit.events.push_back({EventKind::Shortcut, 0, 1});
    };
  }
};

TEST_F(FlowFixture, StartsTheBenchmarkWindowAndEscapeEndsTheRunWithoutResult) {
  EscapeAfterFrame(25);
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);  // 100 frames of 10 ms per run
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{
                             "font 4 Arial 9",
                             "font 5 Arial 10 bold",
                             "default font 4",
                             "image splash",
                             "open 0 400x225 'Grafikkarten-Benchmark | Tessolar' popup owner -1",
                             "control 100 image 2 at 0,0 400x225",
                             "timer 0 3 2000",
                             "tick 0 3",
                             "close 0",
                             "open 0 512x512 'Grafikkarten-Benchmark | Tessolar' titled owner -1",
                             "shortcut 0 Escape 1",
                         }));
  EXPECT_EQ(config.file, "HideTip = 1\r\n") << "read, never written";
  EXPECT_EQ(device.log[0], "surface 0 0,0 512x512");
  EXPECT_EQ(device.log[1], "texture 1 1024x1024");
  EXPECT_EQ(frames, 25);
  EXPECT_EQ(toolkit.titles.size(), 25u);
  EXPECT_EQ(out.str(), "OpenGL: FakeGL; 1.0; 512x512; FakeVendor; fake/gl; swap 0\n")
      << "an interrupted run has no result";
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(toolkit.errors, 0);
}

// Answers each results dialog with the next of `answers`: Shift+Tab and Return for
// "Wiederholen", Return alone for "Beenden" (which has the focus).
struct DialogAnswers {
  fakes::FakeToolkit& toolkit;
  std::vector<bool> answers;  // true: repeat
  std::size_t shown = 0;
  void Install() {
    toolkit.onWait = [this] {
      const bool dialogOpen = toolkit.CurrentWindow() >= 1000;
      if (!dialogOpen || !toolkit.events.empty() || shown == answers.size()) return;
      if (answers[shown++]) toolkit.PressTab(true);
      toolkit.events.push_back({EventKind::Shortcut, 999 + static_cast<int>(shown), 1});
    };
  }
};

// The notes each results dialog showed, in the order the dialogs opened; "" for a dialog
// without notes.
std::vector<std::string> DialogNotes(const fakes::FakeToolkit& toolkit) {
  std::vector<std::string> notes;
  std::string box;
  for (const std::string& line : toolkit.log) {
    if (line.rfind("open 1", 0) == 0 && line.size() > 9 && line[9] == ' ') notes.emplace_back();
    const std::size_t wrapped = line.find(" wrapped textbox");
    if (line.rfind("control ", 0) == 0 && wrapped != std::string::npos) {
      box = "text of " + line.substr(8, wrapped - 8) + " '";
    }
    if (!box.empty() && line.rfind(box, 0) == 0) {
      notes.back() = line.substr(box.size(), line.size() - box.size() - 1);
      box.clear();
    }
  }
  return notes;
}

TEST_F(FlowFixture, RepeatRunsInTheSameWindowAndShowsNewestResultFirst) {
  DialogAnswers user{toolkit, {true, true, false}};
  user.Install();
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);
  EXPECT_EQ(user.shown, 3u);
  EXPECT_EQ(frames, 303);  // 100 timed frames per run, and the one counted after it

  // The window, surface and texture are made once; three dialogs over window 0.
  EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "surface 0 0,0 512x512"), 1);
  EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "texture 1 1024x1024"), 1);
  const std::vector<std::string> expectedTexts = {
      "text of 104 ' Lauf 1 : 100,00 ( \xB1 0,00 )'",
      "text of 110 ' Lauf 2 : 100,00 ( \xB1 0,00 )\n Lauf 1 : 100,00 ( \xB1 0,00 )'",
      "text of 116 ' Lauf 3 : 100,00 ( \xB1 0,00 )\n Lauf 2 : 100,00 ( \xB1 0,00 )\n"
      " Lauf 1 : 100,00 ( \xB1 0,00 )'",
  };
  std::vector<std::string> texts;
  std::vector<std::string> opened;
  for (const std::string& line : toolkit.log) {
    if (line.rfind("text of", 0) == 0) texts.push_back(line);
    if (line.rfind("open", 0) == 0) opened.push_back(line);
  }
  EXPECT_EQ(texts, expectedTexts);
  EXPECT_EQ(opened.size(), 5u);  // the splash, the benchmark window, three dialogs
  for (std::size_t i = 2; i < opened.size(); ++i) {
    EXPECT_EQ(opened[i], "open " + std::to_string(998 + i) +
                             " 400x170 'Grafikkarten-Benchmark | Tessolar' titled owner 0");
  }
  EXPECT_EQ(toolkit.log.back(), "release image 902") << "the last dialog closed";
  EXPECT_EQ(DialogNotes(toolkit), (std::vector<std::string>{"", "", ""})) << "undisturbed runs";

  // Each finished run's line on stdout, as UTF-8, in the order the runs finished.
  EXPECT_EQ(out.str(),
            "OpenGL: FakeGL; 1.0; 512x512; FakeVendor; fake/gl; swap 0\n"
            " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 2 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 3 : 100,00 ( \xC2\xB1 0,00 )\n");
}

TEST_F(FlowFixture, CloseRequestDuringALaterRunEndsWithZero) {
  DialogAnswers user{toolkit, {true}};
  user.Install();
  toolkit.onPoll = [this] {
    if (frames == 130) toolkit.events.push_back({EventKind::CloseRequest, 0, 0});
  };
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);  // 100 frames per run: stopped in run 2
  EXPECT_EQ(frames, 130);
  EXPECT_EQ(toolkit.titles[99], "Grafikkarten-Benchmark | Tessolar - 100 %");
  EXPECT_EQ(toolkit.titles[100], "Grafikkarten-Benchmark | Tessolar - 1 %");  // 10 of 1000 ms
  EXPECT_EQ(out.str(),
            "OpenGL: FakeGL; 1.0; 512x512; FakeVendor; fake/gl; swap 0\n"
            " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n");
}

TEST_F(FlowFixture, AHiddenStretchIsNotedOnStderrAfterItsRunOnly) {
  DialogAnswers user{toolkit, {true, false}};
  user.Install();
  device.onPresent = [this] {
    ++frames;
    device.hidden = frames > 30 && frames <= 45;  // in run 1 only
    clock.now += 10;
  };
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);
  EXPECT_EQ(out.str(),
            "OpenGL: FakeGL; 1.0; 512x512; FakeVendor; fake/gl; swap 0\n"
            " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 2 : 100,00 ( \xC2\xB1 0,00 )\n")
      << "stdout as without a hidden stretch";
  EXPECT_EQ(err.str(),
            "grafikkarten-benchmark: In Lauf 1 war das Benchmark-Fenster 0,15 s lang nicht zu "
            "sehen (minimiert, verdeckt, au\xC3\x9F" "erhalb des Bildschirms oder auf einer "
            "anderen Arbeitsfl\xC3\xA4" "che). Der Messwert ist mit ungest\xC3\xB6rten "
            "L\xC3\xA4ufen weniger gut vergleichbar.\n");
}

// Everything that makes a figure compare less well, each said once per run it touched, on
// stderr after the run's result line; stdout stays as it is.
TEST_F(FlowFixture, EachDisturbanceGetsItsNoteAfterItsRunOnly) {
  DialogAnswers user{toolkit, {true, false}};
  user.Install();
  toolkit.clientSize = {512, 386};  // the window reduced to a small screen
  device.refreshHz = 100.0;         // the fake's 10 ms frames are the display's rate
  device.compositor = "xcompmgr";  // at the start of run 1, gone by its end
  device.onPresent = [this] {
    ++frames;
    clock.now += 10;
    if (frames == 50) device.compositor.clear();
  };
  device.presentedFrame.assign(512u * 386u, 0xFF000000u);  // black: not the scene's picture
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);
  EXPECT_EQ(out.str(),
            "OpenGL: FakeGL; 1.0; 512x386; FakeVendor; fake/gl; swap 0\n"
            " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 2 : 100,00 ( \xC2\xB1 0,00 )\n");
  std::vector<std::string> lines;
  std::istringstream stream(err.str());
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u) << err.str();  // run 1: four notes, run 2: all but the compositor
  const auto starts = [](const std::string& line, const std::string& begin) {
    return line.rfind("grafikkarten-benchmark: " + begin, 0) == 0;
  };
  EXPECT_TRUE(starts(lines[0], "In Lauf 1 war die Zeichenfl\xC3\xA4" "che nur 512 \xC3\x97 386"));
  EXPECT_TRUE(starts(lines[1], "In Lauf 1 lief ein Compositing-Manager (xcompmgr)"));
  EXPECT_TRUE(starts(lines[2], "In Lauf 1 lag der Messwert bei der Bildwiederholrate"));
  EXPECT_TRUE(starts(lines[3], "In Lauf 1 hat der Treiber ein anderes Bild gezeichnet"));
  EXPECT_TRUE(starts(lines[4], "In Lauf 2 war die Zeichenfl\xC3\xA4" "che"));
  EXPECT_TRUE(starts(lines[5], "In Lauf 2 lag der Messwert"));
  EXPECT_TRUE(starts(lines[6], "In Lauf 2 hat der Treiber"));
  // The frame is read back after the run's last frame, never between timed frames.
  const auto firstRead = std::find(device.log.begin(), device.log.end(), "read back");
  ASSERT_NE(firstRead, device.log.end());
  EXPECT_EQ(std::count(device.log.begin(), firstRead, "present"), 100);
}

// A driver that carries out 1 of every 100 draws shows the scene's picture all the same;
// the frame counted after each run gives it away. The figure stays as it is.
TEST_F(FlowFixture, DroppedDrawsAreNotedAfterEachRunOutsideItsTimedFrames) {
  DialogAnswers user{toolkit, {true, false}};
  user.Install();
  device.keepOneDrawIn = 100;
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);
  EXPECT_EQ(out.str(),
            "OpenGL: FakeGL; 1.0; 512x512; FakeVendor; fake/gl; swap 0\n"
            " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 2 : 100,00 ( \xC2\xB1 0,00 )\n");
  EXPECT_EQ(toolkit.titles.size(), 200u) << "the counted frames are no frames of a run";
  std::vector<std::string> lines;
  std::istringstream stream(err.str());
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << err.str();
  for (int run = 1; run <= 2; ++run) {
    EXPECT_EQ(lines[run - 1].rfind("grafikkarten-benchmark: In Lauf " + std::to_string(run) +
                                       " hat der Treiber nur 1,00 % der Arbeit eines Bildes",
                                   0),
              0u)
        << lines[run - 1];
  }
  // Counted after the run's last timed frame and after its picture was read back.
  const auto counted = std::find(device.log.begin(), device.log.end(), "count begin");
  ASSERT_NE(counted, device.log.end());
  EXPECT_EQ(std::count(device.log.begin(), counted, "present"), 100);
  EXPECT_EQ(std::count(device.log.begin(), counted, "read back"), 1);
}

// A device lost for good ends the program wherever a frame finds it: in a run, which then
// has no result, or at the frame counted after a run, whose result stands. Either way one
// line on stderr and the device's message box say so, no results dialog follows, and the
// exit code is 3.
TEST_F(FlowFixture, ALostDeviceEndsTheProgramWithItsMessageAndThree) {
  struct Row {
    const char* name;
    int lostAtFrame;  // counting every presentation, the counted frames after runs too
    const char* results;
    std::size_t dialogs;
  };
  const Row rows[] = {
      {"first frame", 1, "", 0},
      {"in run 2", 150, " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n", 1},
      {"frame counted after run 1", 101, " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fakes::FakeToolkit screen;
    fakes::FakeDevice gone;
    std::ostringstream results;
    std::ostringstream messages;
    DialogAnswers user{screen, {true, true}};
    user.Install();
    int presented = 0;
    gone.onPresent = [&] {
      clock.now += 10;
      gone.lost = ++presented >= row.lostAtFrame;
    };
    app::World lost{screen, gone, clock, copies, config, results, messages, 42};
    EXPECT_EQ(app::RunProgram(lost, RunsOf("1")), 3);
    EXPECT_EQ(presented, row.lostAtFrame) << "nothing is drawn after the loss";
    EXPECT_EQ(results.str(),
              "OpenGL: FakeGL; 1.0; 512x512; FakeVendor; fake/gl; swap 0\n" +
                  std::string(row.results));
    EXPECT_EQ(user.shown, row.dialogs);
    const encoding::Cp1252View message = gone.ApiTexts().deviceLost;
    EXPECT_EQ(messages.str(), "grafikkarten-benchmark: " + encoding::Cp1252ToUtf8(message) + "\n");
    EXPECT_EQ(screen.errors, 1);
    EXPECT_EQ(screen.log.back(), "error '" + std::string(message.Bytes()) +
                                     "' titled 'Grafikkarten-Benchmark | Tessolar'");
  }
}

// The hint's tick is stored before the first frame: a device lost later keeps it.
TEST_F(FlowFixture, ATickedHintIsKeptWhenTheDeviceIsLostLater) {
  fakes::FakeSettingsSource home;
  fakes::ScriptedUser user{toolkit, {"click check", "click 'Akzeptieren'"}, 1000};
  toolkit.onWait = [&] {
    while (toolkit.CurrentWindow() >= 1000 && !user.actions.empty() && toolkit.events.empty()) {
      user.Act(user.Take());
    }
  };
  device.onPresent = [this] { device.lost = ++frames >= 5; };
  app::World started{toolkit, device, clock, copies, home, out, err, 7};
  EXPECT_EQ(app::RunProgram(started, RunsOf("1")), 3);
  EXPECT_EQ(home.file, "HideTip = 1\r\n");
}

TEST(RendererLine, FieldsInFixedOrderAndUnknownsMarked) {
  EXPECT_EQ(app::RendererLine("OpenGL", {"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 Mesa 22.3.6", "Mesa",
                               "xcb/glx", 0},
                              {512, 512}),
            "OpenGL: llvmpipe (LLVM 15.0.6, 256 bits); 4.5 Mesa 22.3.6; 512x512; Mesa; xcb/glx; "
            "swap 0");
  EXPECT_EQ(app::RendererLine("OpenGL", {"R", "V", "", "", -1}, {300, 200}),
            "OpenGL: R; V; 300x200; ?; ?; swap ?");
}

TEST_F(FlowFixture, RunTooShortForASampleGivesNaN) {
  DialogAnswers user{toolkit, {false}};
  user.Install();
  EXPECT_EQ(app::RunProgram(world, RunsOf("0")), 0);  // a run of one frame
  EXPECT_EQ(frames, 2);                        // and the frame counted after it
  EXPECT_EQ(toolkit.titles.size(), 1u);
  EXPECT_NE(out.str().find("\n Lauf 1 : NaN ( \xC2\xB1 NaN )\n"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "grafikkarten-benchmark: " +
                           encoding::Cp1252ToUtf8(bench::TooFewFramesNote(1, 1)) + "\n");
  EXPECT_EQ(DialogNotes(toolkit),
            (std::vector<std::string>{std::string(bench::TooFewFramesNote(1, 1).Bytes())}));
}

TEST_F(FlowFixture, SurfaceTakesTheClientSizeTheWindowGot) {
  toolkit.clientSize = {300, 200};  // a screen too small for 512 x 512
  EscapeAfterFrame(1);
  EXPECT_EQ(app::RunProgram(world, RunsOf(nullptr)), 0);
  EXPECT_EQ(device.log[0], "surface 0 0,0 300x200");
  EXPECT_EQ(out.str(), "OpenGL: FakeGL; 1.0; 300x200; FakeVendor; fake/gl; swap 0\n");
}

TEST_F(FlowFixture, NoSurfaceOrTextureIsAFailureNotAResult) {
  struct Row {
    const char* name;
    bool surface;
    bool texture;
  };
  for (const Row row : {Row{"no surface", false, true}, Row{"no texture", true, false}}) {
    SCOPED_TRACE(row.name);
    fakes::FakeToolkit failingToolkit;
    fakes::FakeDevice failingDevice;
    failingDevice.surfaceWorks = row.surface;
    failingDevice.textureWorks = row.texture;
    std::ostringstream failOut;
    std::ostringstream failErr;
    app::World failing{failingToolkit, failingDevice, clock, copies, config, failOut, failErr, 1};
    EXPECT_EQ(app::RunProgram(failing, RunsOf("1")), app::kExitNoGraphics);
    EXPECT_EQ(failingToolkit.errors, 1);
    EXPECT_EQ(failingDevice.presents, 0);
    EXPECT_TRUE(failingToolkit.titles.empty());
    const std::string said = failErr.str();
    EXPECT_NE(said.find("kann nicht starten"), std::string::npos);
    if (!row.surface) {  // shown as code page 1252, written to stderr as UTF-8
      EXPECT_NE(failingToolkit.log.back().find("Zeichenfl\xE4" "che"), std::string::npos);
      EXPECT_NE(said.find("Zeichenfl\xC3\xA4" "che"), std::string::npos);
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  }
}

// Memory that runs out in the middle of a run ends the program as a failure: the line said
// the entry's way, the message box shown, no result.
TEST_F(FlowFixture, ExhaustedMemoryDuringARunIsAFailureWithItsMessageBox) {
  static int linesSaid = 0;
  linesSaid = 0;
  toolkit.onPoll = [this] {
    if (frames == 2) throw std::bad_alloc();
  };
  EXPECT_EQ(app::RunProgramOrEndOutOfMemory(
                world, RunsOf("1"), [] { ++linesSaid; },
                "Der Arbeitsspeicher reicht nicht aus."_cp1252),
            app::kExitNoGraphics);
  EXPECT_EQ(linesSaid, 1);
  EXPECT_EQ(toolkit.errors, 1);
  EXPECT_EQ(toolkit.log.back(), "error 'Der Arbeitsspeicher reicht nicht aus.' titled "
                                "'Grafikkarten-Benchmark | Tessolar'");
  EXPECT_EQ(out.str().find("Lauf"), std::string::npos);
}

// Every note of every run since the start reaches the results dialog, newest run first,
// each as it went to stderr; the software renderer's warning holds for all runs and comes
// first. The result lines stay as they are.
TEST_F(FlowFixture, TheNotesOfEveryRunAndTheRendererWarningStandInTheDialog) {
  DialogAnswers user{toolkit, {true, true, false}};
  user.Install();
  device.renderer.renderer = "llvmpipe (LLVM 15, \xC3\xBC)";  // UTF-8, as a driver gives it
  device.renderer.softwareRenderer = true;
  device.onPresent = [this] {
    ++frames;
    device.hidden = frames > 30 && frames <= 45;  // in run 1 only
    if (frames == 211) ++copies.started;  // a copy starts in run 3 and ends before its end
    copies.otherRunning = frames > 210 && frames < 250;
    clock.now += 10;
  };
  EXPECT_EQ(app::RunProgram(world, RunsOf("1")), 0);
  const encoding::Cp1252String warning =
      "Gezeichnet wird mit dem Software-Renderer llvmpipe (LLVM 15, ü), jeder Messwert gibt "
      "also die Leistung des Prozessors an, nicht die der Grafikkarte. "_cp1252 +
      device.ApiTexts().measureCard;
  const encoding::Cp1252String hidden = bench::HiddenRunNote(1, 150);
  const encoding::Cp1252String copy = bench::OtherCopyNote(3);
  const auto shown = [](encoding::Cp1252View text) { return std::string(text.Bytes()); };
  EXPECT_EQ(DialogNotes(toolkit),
            (std::vector<std::string>{shown(warning + "\n\n"_cp1252 + hidden),
                                      shown(warning + "\n\n"_cp1252 + hidden),
                                      shown(warning + "\n\n"_cp1252 + copy + "\n\n"_cp1252 +
                                            hidden)}));
  EXPECT_EQ(err.str(), "grafikkarten-benchmark: " + encoding::Cp1252ToUtf8(warning) + "\n" +
                           "grafikkarten-benchmark: " + encoding::Cp1252ToUtf8(hidden) + "\n" +
                           "grafikkarten-benchmark: " + encoding::Cp1252ToUtf8(copy) + "\n");
  EXPECT_EQ(out.str(),
            "OpenGL: llvmpipe (LLVM 15, \xC3\xBC); 1.0; 512x512; FakeVendor; fake/gl; swap 0\n"
            " Lauf 1 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 2 : 100,00 ( \xC2\xB1 0,00 )\n"
            " Lauf 3 : 100,00 ( \xC2\xB1 0,00 )\n");
}

// Standard output that takes nothing: the runs and the dialogs go on, one line on stderr says
// so at the first failed write, and the exit code is 1 instead of 0.
TEST_F(FlowFixture, AStandardOutputThatTakesNothingIsSaidOnceAndEndsWithOne) {
  DialogAnswers user{toolkit, {true, false}};
  user.Install();
  fakes::FullOutput full;
  std::ostream fullOut(&full);
  app::World unwritable{toolkit, device, clock, copies, config, fullOut, err, 42};
  EXPECT_EQ(app::RunProgram(unwritable, RunsOf("1")), app::kExitOutputLost);
  EXPECT_EQ(user.shown, 2u) << "both runs and their dialogs";
  EXPECT_EQ(err.str(),
            "grafikkarten-benchmark: Die Standardausgabe nimmt nichts mehr an (ein voller "
            "Datentr\xC3\xA4ger oder eine Pipe ohne Leser). Was dort stehen sollte, geht "
            "verloren; der R\xC3\xBC" "ckgabewert ist 1.\n");
}

// The hint gate between the splash and the benchmark window, with the settings file's
// bytes before and after. The user acts only once the hint dialog is open.
TEST_F(FlowFixture, HintGateTable) {
  constexpr const char* kNoFile = nullptr;
  struct Row {
    const char* name;
    const char* before;  // the settings file, or kNoFile
    std::vector<std::string> actions;
    bool hintShown;
    bool benchmarkRuns;
    const char* after;
  };
  const std::string tick = "click check";
  const Row rows[] = {
      {"first start, Return accepts, nothing written", kNoFile, {"return"}, true, true, kNoFile},
      {"first start, Escape ends", kNoFile, {"escape"}, true, false, kNoFile},
      {"tick, Akzeptieren", kNoFile, {tick, "click 'Akzeptieren'"}, true, true,
       "HideTip = 1\r\n"},
      {"tick with Space, Abbrechen: ends, the tick is kept", kNoFile,
       {"shift+tab", "space", "click 'Abbrechen'"}, true, false, "HideTip = 1\r\n"},
      {"tick, close request for the splash window", kNoFile, {tick, "close owner"}, true,
       false, "HideTip = 1\r\n"},
      {"tick and untick, Abbrechen", kNoFile, {tick, tick, "tab", "return"}, true, false,
       "HideTip = 0\r\n"},
      {"HideTip 0 shows the hint", "HideTip = 0\r\n", {"return"}, true, true,
       "HideTip = 0\r\n"},
      {"lower-case key, ticked", "hidetip=0", {tick, "return"}, true, true, "HideTip = 1\r\n"},
      {"HideTip -1 skips the hint", "HideTip = -1\r\n", {}, false, true, "HideTip = -1\r\n"},
      {"HideTip 7abc skips the hint", "  HIDETIP\t=7abc\n\n", {}, false, true,
       "  HIDETIP\t=7abc\n\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fakes::FakeSettingsSource home;
    if (row.before != kNoFile) home.file = row.before;
    fakes::FakeToolkit gate;
    fakes::ScriptedUser user{gate, {row.actions.begin(), row.actions.end()}, 1000};
    gate.onWait = [&] {
      while (gate.CurrentWindow() >= 1000 && !user.actions.empty() && gate.events.empty()) {
        user.Act(user.Take());
      }
    };
    EscapeAfterFrame(1);
    gate.onPoll = toolkit.onPoll = [&] {
      if (frames > 0) gate.events.push_back({EventKind::Shortcut, 0, 1});
    };
    frames = 0;
    app::World started{gate, device, clock, copies, home, out, err, 7};
    EXPECT_EQ(app::RunProgram(started, RunsOf("1")), 0);

    const auto& log = gate.log;
    const auto hint = std::find(log.begin(), log.end(),
                                "open 1000 400x150 'Grafikkarten-Benchmark | Tessolar' titled "
                                "owner 0");
    const auto bench = std::find(log.begin(), log.end(),
                                 "open 0 512x512 'Grafikkarten-Benchmark | Tessolar' titled "
                                 "owner -1");
    EXPECT_EQ(hint != log.end(), row.hintShown);
    EXPECT_EQ(bench != log.end(), row.benchmarkRuns);
    EXPECT_EQ(frames > 0, row.benchmarkRuns);
    if (row.benchmarkRuns) {
      // The splash window, and the hint dialog it owns, go before the benchmark window comes.
      EXPECT_EQ(*std::prev(bench), "close 0");
      if (row.hintShown) {
        EXPECT_LT(hint, bench);
      }
    } else {
      EXPECT_EQ(std::find(log.begin(), log.end(), "close 0"), log.end());
    }
    EXPECT_TRUE(user.actions.empty());
    EXPECT_EQ(home.log, (std::vector<std::string>{"folder", "open", "close"}));
    EXPECT_EQ(home.file, row.after == kNoFile ? std::nullopt
                                              : std::optional<std::string>(row.after));
  }
}

TEST_F(FlowFixture, ATickBeforeCancellingSkipsTheHintAtTheNextStart) {
  fakes::FakeSettingsSource home;
  for (const bool firstStart : {true, false}) {
    SCOPED_TRACE(firstStart ? "first start" : "second start");
    fakes::FakeToolkit again;
    fakes::ScriptedUser user{again, {"shift+tab", "space", "escape"}, 1000};
    again.onWait = [&] {
      if (again.CurrentWindow() >= 1000 && again.events.empty()) user.Act(user.Take());
    };
    again.onPoll = [&] { again.events.push_back({EventKind::Shortcut, 0, 1}); };
    app::World started{again, device, clock, copies, home, out, err, 7};
    EXPECT_EQ(app::RunProgram(started, RunsOf("1")), 0);
    EXPECT_EQ(again.log[3], "image splash");
    EXPECT_EQ(again.log[8],
              firstStart ? "open 1000 400x150 'Grafikkarten-Benchmark | Tessolar' titled owner 0"
                         : "close 0");
  }
  EXPECT_EQ(home.file, "HideTip = 1\r\n");
}

// A tick that cannot be stored (here: a settings file over the size limit, which is only
// read) is said on stderr in one line, whichever way the hint dialog is left; the file stays.
TEST_F(FlowFixture, ATickThatCannotBeStoredIsSaidOnStderr) {
  const std::string path = "/home/anna/.config/Zendravo/Kerbo.ini";
  std::string big = "HideTip = 0\r\n";
  while (big.size() <= 64 * 1024) big += "; " + std::string(76, 'x') + "\r\n";
  for (const char* leave : {"click 'Akzeptieren'", "escape"}) {
    SCOPED_TRACE(leave);
    fakes::FakeSettingsSource home;
    home.file = big;
    // What the settings file says of itself then (tests/settings check that it does).
    home.refusal = "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                   " ist gr\xC3\xB6\xC3\x9F" "er als 64 KiB und wird deshalb nur gelesen.";
    fakes::FakeToolkit gate;
    fakes::ScriptedUser user{gate, {"click check", leave}, 1000};
    gate.onWait = [&] {
      if (gate.CurrentWindow() >= 1000 && gate.events.empty()) user.Act(user.Take());
    };
    gate.onPoll = [&] { gate.events.push_back({EventKind::Shortcut, 0, 1}); };
    std::ostringstream gateErr;
    app::World started{gate, device, clock, copies, home, out, gateErr, 7};
    EXPECT_EQ(app::RunProgram(started, RunsOf("1")), 0);
    EXPECT_EQ(gateErr.str(),
              "grafikkarten-benchmark: Die Einstellung wurde nicht gespeichert. Die Datei " +
                  path +
                  " ist gr\xC3\xB6\xC3\x9F" "er als 64 KiB und wird deshalb nur gelesen.\n");
    EXPECT_EQ(home.file, big);
  }
}

}  // namespace
