#include "app/program_flow.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/object_numbers.h"
#include "bench/run_duration.h"
#include "bench/run_loop.h"
#include "bench/run_notes.h"
#include "bench/run_statistics.h"
#include "bench/test_scene.h"
#include "bench/work_count.h"
#include "encoding/cp1252.h"
#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "ui/hint_dialog.h"
#include "ui/object_numbers.h"
#include "ui/results_dialog.h"
#include "ui/splash_screen.h"
#include "ui/window_titles.h"

namespace app {
namespace {

constexpr int kBenchWindowSize = 512;

bool IsSoftwareRasteriser(const seams::RendererInfo& info) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer",
                           "Microsoft Basic Render Driver"}) {
    if (info.renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

// A failure that leaves nothing to measure: said in a message box and on stderr.
// `message` is code page 1252 text, like every text the toolkit shows.
int FailNoGraphics(World& world, std::string_view message) {
  world.err << "grafikkarten-benchmark: " << encoding::Cp1252ToUtf8(message) << std::endl;
  world.toolkit.ShowError(message);
  return kExitNoGraphics;
}

// Closes the settings; a written value that did not reach the file is said on stderr.
void CloseSettingsAndSay(World& world, settings::Settings& userSettings) {
  if (const std::optional<std::string> failure = settings::CloseSettings(userSettings)) {
    world.err << "grafikkarten-benchmark: " << *failure << std::endl;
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

int RunProgram(World& world, const char* firstArgument) {
  seams::Toolkit& toolkit = world.toolkit;
  toolkit.LoadFont(ui::kDefaultFont, "Arial", 9, false);
  toolkit.LoadFont(ui::kHeadingFont, "Arial", 10, true);
  toolkit.SetDefaultFont(ui::kDefaultFont);

  // Splash, then the hint gate. The settings are open only while the hint may write them.
  const std::string settingsFolder = settings::LocateSettingsFolder();
  ui::ShowSplash(toolkit);
  settings::Settings userSettings;
  settings::OpenSettings(userSettings, settings::SettingsFilePath(settingsFolder));
  const std::int32_t HideTip = settings::ReadSettingInt(userSettings, settings::kHideTipKey, 0);
  if (HideTip == 0 &&
      ui::ShowHintDialog(toolkit, ui::kMainWindow, userSettings) == ui::HintAnswer::Cancelled) {
    CloseSettingsAndSay(world, userSettings);  // a tick before cancelling is kept
    return 0;
  }
  CloseSettingsAndSay(world, userSettings);
  // The splash window goes, and the hint dialog it owns with it.
  toolkit.CloseWindow(ui::kMainWindow);

  const int window =
      toolkit.OpenWindow(ui::kMainWindow, kBenchWindowSize, kBenchWindowSize,
                         ui::kWindowTitle, seams::WindowStyle::Titled, seams::kNoOwner);
  // The window may have been reduced to a small screen: the surface takes what it got.
  const seams::Size client = toolkit.ClientSize(window);
  const seams::GraphicsApiTexts& texts = world.device.ApiTexts();
  if (!world.device.OpenSurface(window, 0, 0, client.width, client.height)) {
    return FailNoGraphics(world, texts.noSurface);
  }
  const seams::RendererInfo info = world.device.Renderer();
  world.out << RendererLine(texts.api, info, client) << std::endl;
  if (IsSoftwareRasteriser(info)) {
    world.err << "grafikkarten-benchmark: Gezeichnet wird mit dem Software-Rasterisierer "
              << info.renderer << ", der Messwert gibt also die Leistung des Prozessors an, nicht die der "
              << "Grafikkarte. " << encoding::Cp1252ToUtf8(texts.measureCard) << std::endl;
  }
  toolkit.AddShortcut(window, seams::Key::Escape, bench::kEscapeShortcut);

  bench::TestScene scene{world.device};
  bench::NoiseSource noise(world.threadId ^ world.clock.NowMs());
  if (!bench::BuildTestScene(scene, noise)) {
    return FailNoGraphics(
        world,
        "Der Benchmark kann nicht starten, weil die Testtextur (1024 \xD7 1024) nicht angelegt "
        "werden konnte. Schlie\xDF" "en Sie andere Programme, die Grafikspeicher belegen, und "
        "starten Sie den Benchmark neu.");
  }

  bench::RunState state;
  state.RunDurationMs = bench::ReadRunDuration(firstArgument);
  state.windowTitle = ui::kWindowTitle;

  // The run cycle: the window, surface, scene, run number and results carry over.
  bench::RunResults results;
  bench::RunCircumstances circumstances;
  circumstances.surfaceWidth = client.width;
  circumstances.surfaceHeight = client.height;
  for (;;) {
    bench::NoteRunStart(world.device, circumstances);
    if (bench::PerformRun(state, scene, toolkit, world.clock, window) ==
        bench::RunOutcome::Stopped) {
      return 0;
    }
    const std::string line = bench::RecordRunResult(state.FrameSamples, state.RunNumber, results);
    world.out << encoding::Cp1252ToUtf8(line) << std::endl;
    // Notes on what makes the figure compare less well; an undisturbed run gets none. The
    // counted frame comes last: the picture check reads back the run's own last frame.
    std::vector<std::string> notes =
        bench::FinishedRunNotes(world.device, state, results, circumstances);
    std::string work = bench::CheckedWorkNote(scene, state.RunNumber, circumstances.surfaceWidth,
                                              circumstances.surfaceHeight);
    if (!work.empty()) notes.push_back(std::move(work));
    for (const std::string& note : notes) {
      world.err << "grafikkarten-benchmark: " << encoding::Cp1252ToUtf8(note) << std::endl;
    }
    if (ui::ShowResultsDialog(toolkit, window, results.ResultsText) == ui::ResultsAnswer::End) {
      return 0;
    }
  }
}

}  // namespace app
