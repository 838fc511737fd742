#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "seams/graphics_device.h"
#include "seams/clock.h"
#include "seams/program_copies.h"
#include "seams/toolkit.h"
#include "settings/settings_seam.h"
#include "ui/window_titles.h"

namespace app {

// Everything the program touches outside its own logic.
struct World {
  seams::Toolkit& toolkit;
  seams::GraphicsDevice& device;
  seams::Clock& clock;
  seams::ProgramCopies& copies;  // other copies of the program running beside this one
  settings::SettingsSource& settingsSource;  // the user's settings file
  std::ostream& out;  // figures for scripts: the renderer, each run's result line (UTF-8)
  std::ostream& err;  // warnings and failures
  std::uint32_t threadId = 0;  // mixed into the texture's random seed
};


// The title of every window and message box of the program, for the boxes the entries show
// themselves.
inline constexpr encoding::Cp1252View kProgramTitle = ui::kWindowTitle;

// Exit code when the benchmark cannot run at all (no display it can show its windows on,
// no surface or texture).
inline constexpr int kExitNoGraphics = 2;
// Exit code when the connection to the display broke while the program ran, or the graphics
// device went and could not be made again.
inline constexpr int kExitDisplayLost = 3;

// The renderer report on stdout, one line whose fields never change order:
// "<api>: <renderer>; <version>; <width>x<height>; <vendor>; <window system>; swap <n>",
// where n is the swap interval in force (0: presenting never waits for the retrace) and
// "?" stands for what the driver does not tell.
// <api> is the graphics interface as the device names it (seams::GraphicsApiTexts::api).
std::string RendererLine(std::string_view api, const seams::RendererInfo& info,
                         seams::Size surface);

// The program from its first window to its end, with runs as `options` say. Returns the
// process exit code: 0 on every way the user ends it, but kExitOutputLost
// (app/output_lines.h) when stdout did not take the figures and kExitDisplayLost when the
// device was lost for good.
int RunProgram(World& world, const Options& options);

// RunProgram, ended as a failure when memory runs out while it runs: `sayOutOfMemory`
// writes the line on stderr (it must do without memory), then a message box shows
// `outOfMemoryText` when there is room for one, and the exit code is kExitNoGraphics.
int RunProgramOrEndOutOfMemory(World& world, const Options& options,
                               void (*sayOutOfMemory)(), encoding::Cp1252View outOfMemoryText);

}  // namespace app
