#include "ui/hint_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_toolkit.h"
#include "fakes/scripted_user.h"
#include "settings/settings_file.h"

namespace {

using fakes::ScriptedUser;
using ui::HintAnswer;

constexpr int kSplashWindow = 0;
constexpr std::int32_t kNotWritten = -99;


TEST(HintDialog, BuildsTheDialogOverTheSplashWindowAndLeavesItOpen) {
  fakes::FakeToolkit toolkit;
  settings::SettingsFile userSettings("");  // no file: writes stay in memory
  toolkit.events.push_back({seams::EventKind::Shortcut, 1000, 1});
  EXPECT_EQ(ui::ShowHintDialog(toolkit, kSplashWindow, userSettings), HintAnswer::Accepted);
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{
      "open 1000 400x150 'Grafikkarten-Benchmark | Tessolar' titled owner 0",
      "image hint_icon",
      "control 100 image 900 at 20,20 32x32",
      "control 101 left text 'Um ein einwandfreies Benchmark-Ergebnis zu erreichen, ist es "
      "vorteilhaft, wenn alle anderen Anwendungen geschlossen sind.' at 90,20 290x50",
      "control 102 check 'Diese Meldung nicht mehr anzeigen.' at 90,75 290x20",
      "control 103 default button 'Akzeptieren' at 100,110 95x24",
      "control 104 button 'Abbrechen' at 205,110 95x24",
      "shortcut 1000 Return 1",
      "shortcut 1000 Escape 0",
      "release image 900",
  })) << "no close: the dialog goes with its owner";
  EXPECT_EQ(toolkit.focused, 103);
  EXPECT_FALSE(userSettings.IsModified());
}

TEST(HintDialog, UserActionsTable) {
  struct Row {
    const char* name;
    std::vector<std::string> actions;
    HintAnswer result;
    std::int32_t hideTip;  // as written by the dialog, kNotWritten when never
  };
  const std::string box = "click check";
  using enum HintAnswer;
  const Row rows[] = {
      {"Return at once: Akzeptieren has the focus", {"return"}, Accepted, kNotWritten},
      {"Tab to Abbrechen, Return", {"tab", "return"}, Cancelled, kNotWritten},
      {"Return on the check box does nothing", {"shift+tab", "return", "escape"}, Cancelled,
       kNotWritten},
      {"Tab twice reaches the check box", {"tab", "tab", "return", "click 'Akzeptieren'"}, Accepted,
       kNotWritten},
      {"three Tabs come back to Akzeptieren", {"tab", "tab", "tab", "return"}, Accepted,
       kNotWritten},
      {"Space on Akzeptieren", {"space"}, Accepted, kNotWritten},
      {"Space on Abbrechen", {"tab", "space"}, Cancelled, kNotWritten},
      {"Space ticks the box, Escape keeps the tick", {"shift+tab", "space", "escape"}, Cancelled,
       1},
      {"tick, then Abbrechen", {box, "click 'Abbrechen'"}, Cancelled, 1},
      {"tick and untick: the last write wins", {box, box, "click 'Akzeptieren'"}, Accepted, 0},
      {"three toggles", {box, box, box, "return"}, Accepted, 1},
      {"Escape", {"escape"}, Cancelled, kNotWritten},
      {"close box of the dialog", {"close dialog"}, Cancelled, kNotWritten},
      {"close request for the splash window", {"close owner"}, Cancelled, kNotWritten},
      {"splash ticks and clicks on picture and text change nothing",
       {"timer", "click image", "click text", "timer", "return"}, Accepted, kNotWritten},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fakes::FakeToolkit toolkit;
    settings::SettingsFile userSettings("");
    ScriptedUser user{toolkit, {row.actions.begin(), row.actions.end()}, 1000};
    user.Install();
    EXPECT_EQ(ui::ShowHintDialog(toolkit, kSplashWindow, userSettings), row.result);
    EXPECT_TRUE(user.actions.empty()) << "the dialog returned before the last action";
    EXPECT_TRUE(toolkit.events.empty());
    EXPECT_EQ(userSettings.ReadSettingInt("HideTip", kNotWritten), row.hideTip);
    EXPECT_EQ(std::count_if(toolkit.log.begin(), toolkit.log.end(),
                            [](const std::string& l) { return l.rfind("close", 0) == 0; }),
              0);
  }
}

}  // namespace
