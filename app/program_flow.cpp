#include "app/program_flow.h"

#include "app/output_lines.h"

#include <new>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/clock_step.h"
#include "bench/object_numbers.h"
#include "bench/run_loop.h"
#include "bench/run_notes.h"
#include "bench/run_statistics.h"
#include "bench/test_scene.h"
#include "encoding/cp1252_text.h"
#include "encoding/message_line.h"
#include "ui/hint_dialog.h"
#include "ui/object_numbers.h"
#include "ui/results_dialog.h"
#include "ui/splash_screen.h"
#include "ui/window_titles.h"

namespace app {

using namespace encoding::literals;

namespace {

constexpr int kBenchWindowSize = 512;

// A failure that leaves nothing to measure: said in a message box and on stderr.
void SayNoGraphics(World& world, encoding::Cp1252View message) {
  encoding::WriteMessageLine(world.err, message);
  world.toolkit.ShowError(ui::kWindowTitle, message);
}

// A device lost for good ends the program, said as any other failure.
int SayDeviceLost(World& world) {
  SayNoGraphics(world, world.device.ApiTexts().deviceLost);
  return kExitDisplayLost;
}

// Closes the settings; a written value that did not reach the file is said on stderr.
void CloseSettingsAndSay(World& world, settings::Settings& userSettings) {
  if (const std::optional<std::string> failure = userSettings.CloseSettings()) {
    world.err << encoding::kMessagePrefix << *failure << std::endl;
  }
}

// The fonts every window of the program uses.
void LoadFonts(seams::Toolkit& toolkit) {
  toolkit.LoadFont(ui::kDefaultFont, "Arial", 9, false);
  toolkit.LoadFont(ui::kHeadingFont, "Arial", 10, true);
  toolkit.SetDefaultFont(ui::kDefaultFont);
}

// Splash, then the hint gate. The settings are open only while the hint may write them.
// The exit code when the user ends the program at the hint; nothing when the benchmark
// goes on, with the splash window closed.
std::optional<int> PassSplashAndHint(World& world) {
  seams::Toolkit& toolkit = world.toolkit;
  world.settingsSource.SetUpSettingsFolder();
  ui::ShowSplash(toolkit);
  const std::unique_ptr<settings::Settings> userSettings = world.settingsSource.OpenSettings();
  const std::int32_t hideTip = userSettings->ReadSettingInt(settings::kHideTipKey, 0);
  if (hideTip == 0 &&
      ui::ShowHintDialog(toolkit, ui::kMainWindow, *userSettings) == ui::HintAnswer::Cancelled) {
    CloseSettingsAndSay(world, *userSettings);  // a tick before cancelling is kept
    return 0;
  }
  CloseSettingsAndSay(world, *userSettings);
  // The splash window goes, and the hint dialog it owns with it.
  toolkit.CloseWindow(ui::kMainWindow);
  return std::nullopt;
}

// The benchmark window, with the surface in its client area.
struct BenchWindow {
  int window = 0;
  seams::Size client;  // the surface's size in pixels
  // The warning that a software renderer draws, for every results dialog; empty when the
  // graphics card draws.
  encoding::Cp1252String rendererWarning;
};

// The renderer line on stdout. When the figures will be the processor's rather than the
// graphics card's, a warning on stderr, which is returned for the results dialog; else
// nothing is returned.
encoding::Cp1252String SayRenderer(World& world, seams::Size client) {
  const seams::GraphicsApiTexts& texts = world.device.ApiTexts();
  const seams::RendererInfo info = world.device.Renderer();
  WriteOutputLine(world.out, world.err, RendererLine(texts.api, info, client));
  if (!info.softwareRenderer) return {};
  // The driver names its renderer in UTF-8.
  encoding::Cp1252String warning =
      "Gezeichnet wird mit dem Software-Renderer "_cp1252 +
      encoding::Utf8ToCp1252(info.renderer) +
      ", jeder Messwert gibt also die Leistung des Prozessors an, nicht die der "
      "Grafikkarte. "_cp1252 +
      texts.measureCard;
  encoding::WriteMessageLine(world.err, warning);
  return warning;
}

// Nothing, after the failure is said, when the surface cannot be made.
std::optional<BenchWindow> OpenBenchWindow(World& world) {
  seams::Toolkit& toolkit = world.toolkit;
  const int window =
      toolkit.OpenWindow(ui::kMainWindow, kBenchWindowSize, kBenchWindowSize,
                         ui::kWindowTitle, seams::WindowStyle::Titled, seams::kNoOwner);
  // The window may have been reduced to a small screen: the surface takes what it got.
  const seams::Size client = toolkit.ClientSize(window);
  if (!world.device.OpenSurface(window, 0, 0, client.width, client.height)) {
    SayNoGraphics(world, world.device.ApiTexts().noSurface);
    return std::nullopt;
  }
  encoding::Cp1252String rendererWarning = SayRenderer(world, client);
  toolkit.AddShortcut(window, seams::Key::Escape, bench::kEscapeShortcut);
  return BenchWindow{window, client, std::move(rendererWarning)};
}

// The test scene's texture filled with noise seeded by the thread and the time. False,
// after the failure is said, when the texture cannot be made.
bool BuildScene(World& world, bench::TestScene& scene) {
  bench::NoiseSource noise(world.threadId ^ world.clock.NowMs());
  if (bench::BuildTestScene(scene, noise)) return true;
  SayNoGraphics(
      world,
      "Der Benchmark kann nicht starten, weil die Testtextur (1024 × 1024) nicht angelegt "
      "werden konnte. Schließen Sie andere Programme, die Grafikspeicher belegen, und "
      "starten Sie den Benchmark neu."_cp1252);
  return false;
}

// A finished run: its result line on stdout, then its notes on stderr and into the notes
// the results dialog shows.
void SayRunOutcome(World& world, bench::TestScene& scene, const bench::RunState& state,
                   bench::RunResults& results, const bench::RunCircumstances& circumstances) {
  const encoding::Cp1252String line =
      bench::RecordRunResult(state.FrameSamples, state.RunNumber, results);
  WriteOutputLine(world.out, world.err, encoding::Cp1252ToUtf8(line));
  // Notes on what makes the figure compare less well; an undisturbed run gets none.
  const std::vector<encoding::Cp1252String> notes =
      bench::RunNotes(scene, world.copies, state, results, circumstances);
  for (const encoding::Cp1252String& note : notes) {
    encoding::WriteMessageLine(world.err, note);
  }
  bench::RecordRunNotes(notes, results);
}

// What the results dialog shows under the results: the renderer warning, which holds for
// every run, then the notes of the runs, newest first.
encoding::Cp1252String DialogNotes(const BenchWindow& benchWindow,
                                   const bench::RunResults& results) {
  if (benchWindow.rendererWarning.empty()) return results.NotesText;
  if (results.NotesText.empty()) return benchWindow.rendererWarning;
  return benchWindow.rendererWarning + "\n\n"_cp1252 + results.NotesText;
}

// The run cycle: the window, surface, scene, run number and results carry over from run to
// run. Returns the exit code when the user ends it.
int RunCycle(World& world, const BenchWindow& benchWindow, bench::TestScene& scene,
             std::int32_t runDurationMs) {
  seams::Toolkit& toolkit = world.toolkit;
  const int window = benchWindow.window;
  bench::RunState state;
  state.RunDurationMs = runDurationMs;
  state.WindowTitle = ui::kWindowTitle;
  bench::RunResults results;
  bench::RunCircumstances circumstances;
  circumstances.surfaceWidth = benchWindow.client.width;
  circumstances.surfaceHeight = benchWindow.client.height;
  // Once, before the first run's frames: how coarsely the run's clock steps.
  circumstances.clockStepMs = bench::MeasureClockStepMs(world.clock);
  for (;;) {
    bench::NoteRunStart(world.device, world.copies, circumstances);
    const bench::RunOutcome outcome =
        bench::PerformRun(state, scene, toolkit, world.clock, window);
    if (outcome == bench::RunOutcome::Stopped) return 0;
    if (outcome == bench::RunOutcome::DeviceLost) return SayDeviceLost(world);
    SayRunOutcome(world, scene, state, results, circumstances);
    // The frame counted after the run may find the device gone: its result stands, but
    // there is nothing more to show.
    if (scene.DeviceLost) return SayDeviceLost(world);
    if (ui::ShowResultsDialog(toolkit, window, results.ResultsText,
                              DialogNotes(benchWindow, results)) == ui::ResultsAnswer::End) {
      return 0;
    }
  }
}

}  // namespace

std::string RendererLine(std::string_view api, const seams::RendererInfo& info,
                         seams::Size surface) {
  const auto known = [](const std::string& text) { return text.empty() ? "?" : text; };
  return std::string(api) + ": " + info.renderer + "; " + info.version + "; " +
         std::to_string(surface.width) + "x" + std::to_string(surface.height) + "; " +
         known(info.vendor) + "; " + known(info.windowSystem) + "; swap " +
         (info.swapInterval < 0 ? "?" : std::to_string(info.swapInterval));
}

int RunProgram(World& world, const Options& options) {
  LoadFonts(world.toolkit);
  if (const std::optional<int> ended = PassSplashAndHint(world)) return *ended;
  const std::optional<BenchWindow> benchWindow = OpenBenchWindow(world);
  if (!benchWindow) return kExitNoGraphics;
  bench::TestScene scene{world.device};
  if (!BuildScene(world, scene)) return kExitNoGraphics;
  return ExitCodeAfterOutput(world.out,
                             RunCycle(world, *benchWindow, scene, options.runDurationMs));
}

int RunProgramOrEndOutOfMemory(World& world, const Options& options,
                               void (*sayOutOfMemory)(), encoding::Cp1252View outOfMemoryText) {
  try {
    return RunProgram(world, options);
  } catch (const std::bad_alloc&) {
    // What the run held is given back by now: there may be room for the message box.
    sayOutOfMemory();
    try {
      world.toolkit.ShowError(ui::kWindowTitle, outOfMemoryText);
    } catch (const std::bad_alloc&) {
    }
    return kExitNoGraphics;
  }
}

}  // namespace app
