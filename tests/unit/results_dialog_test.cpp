#include "ui/results_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "fakes/fake_toolkit.h"
#include "fakes/scripted_user.h"

namespace {

using seams::Event;
using seams::EventKind;
using namespace encoding::literals;

constexpr int kBenchWindow = 0;
constexpr encoding::Cp1252View kTwoRuns =
    " Lauf 2 : 1,00 ( ± 0,00 )\n Lauf 1 : 2,00 ( ± 0,50 )"_cp1252;
// As the fake logs it.
const std::string kTwoRunsBytes(kTwoRuns.Bytes());

using fakes::ScriptedUser;
using ui::ResultsAnswer;

TEST(ResultsDialog, BuildsTheDialogOverItsOwnerAndClosesIt) {
  fakes::FakeToolkit toolkit;
  toolkit.events.push_back({EventKind::Shortcut, 1000, 0});
  EXPECT_EQ(ui::ShowResultsDialog(toolkit, kBenchWindow, kTwoRuns), ResultsAnswer::End);
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{
      "open 1000 400x170 'Grafikkarten-Benchmark | Tessolar' titled owner 0",
      "image results_icon",
      "control 100 image 900 at 20,50 32x32",
      "control 101 left text 'Ergebnisse' at 90,20 290x25",
      "font of 101 5",
      "control 102 right text 'Angaben in FPS' at 200,20 180x25",
      "control 103 textbox at 90,45 290x70",
      "text of 103 '" + kTwoRunsBytes + "'",
      "control 104 button 'Wiederholen' at 100,130 95x24",
      "control 105 default button 'Beenden' at 205,130 95x24",
      "shortcut 1000 Return 1",
      "shortcut 1000 Escape 0",
      "close 1000",
      "release image 900",
  }));
}

TEST(ResultsDialog, UserActionsTable) {
  struct Row {
    const char* name;
    std::vector<std::string> actions;
    ResultsAnswer result;
  };
  using enum ResultsAnswer;
  const Row rows[] = {
      {"Return at once: Beenden has the focus", {"return"}, End},
      {"Shift+Tab to Wiederholen, Return", {"shift+tab", "return"}, Repeat},
      {"Return in the text box does nothing", {"tab", "return", "escape"}, End},
      {"Shift+Tab twice reaches the text box", {"shift+tab", "shift+tab", "return", "escape"}, End},
      {"Tab wraps round to Wiederholen", {"tab", "tab", "return"}, Repeat},
      {"three Tabs come back to Beenden", {"tab", "tab", "tab", "return"}, End},
      {"Escape", {"escape"}, End},
      {"Escape with Wiederholen focused", {"shift+tab", "escape"}, End},
      {"close box of the dialog", {"close dialog"}, End},
      {"close request for the benchmark window", {"close owner"}, End},
      {"the benchmark window's Escape does nothing",
       {"escape in owner", "click 'Wiederholen'"}, Repeat},
      {"another window's shortcut is not the dialog's, whatever its number",
       {"dialog's escape number in owner", "click 'Wiederholen'"}, Repeat},
      {"click Wiederholen", {"click 'Wiederholen'"}, Repeat},
      {"click Beenden", {"click 'Beenden'"}, End},
      {"clicks elsewhere and timers are ignored",
       {"click textbox", "click 'Ergebnisse'", "click image", "timer", "click 'Wiederholen'"},
       Repeat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fakes::FakeToolkit toolkit;
    ScriptedUser user{toolkit, {row.actions.begin(), row.actions.end()}, 1000};
    user.Install();
    EXPECT_EQ(ui::ShowResultsDialog(toolkit, kBenchWindow, kTwoRuns), row.result);
    EXPECT_TRUE(user.actions.empty()) << "the dialog returned before the last action";
    EXPECT_TRUE(toolkit.events.empty());
    EXPECT_EQ(toolkit.log.back(), "release image 900");
    EXPECT_EQ(toolkit.log[toolkit.log.size() - 2], "close 1000");
  }
}

TEST(ResultsDialog, ShowsACopyWhateverTheCallerDoesWithItsText) {
  fakes::FakeToolkit toolkit;
  encoding::Cp1252String results = " Lauf 1 : 9,78 ( ± 0,41 )"_cp1252;
  encoding::Cp1252String shownWhileOpen;
  toolkit.onWait = [&] {
    results = "changed"_cp1252;
    shownWhileOpen = toolkit.shownTexts.at(103);
    toolkit.events.push_back({EventKind::Shortcut, 1000, 0});
  };
  ui::ShowResultsDialog(toolkit, kBenchWindow, results);
  EXPECT_EQ(shownWhileOpen, " Lauf 1 : 9,78 ( ± 0,41 )"_cp1252);
}

// Notes grow the dialog by their box and its gap; the box lies between the results and the
// buttons with the warning triangle beside it, and is reached by Tab after the results.
TEST(ResultsDialog, NotesStandUnderTheResultsInABoxTheDialogGrowsFor) {
  fakes::FakeToolkit toolkit;
  const std::string notes = "In Lauf 2 war etwas.\n\nIn Lauf 1 war etwas anderes.";
  const auto notesText = encoding::Cp1252View::FromBytes(notes);
  toolkit.events.push_back({EventKind::Shortcut, 1000, 0});
  EXPECT_EQ(ui::ShowResultsDialog(toolkit, kBenchWindow, kTwoRuns, notesText),
            ResultsAnswer::End);
  // Three lines of 14 pixels and 8 for the frame: 50, 10 more for the gap.
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{
      "open 1000 400x230 'Grafikkarten-Benchmark | Tessolar' titled owner 0",
      "image results_icon",
      "control 100 image 900 at 20,50 32x32",
      "control 101 left text 'Ergebnisse' at 90,20 290x25",
      "font of 101 5",
      "control 102 right text 'Angaben in FPS' at 200,20 180x25",
      "control 103 textbox at 90,45 290x70",
      "text of 103 '" + kTwoRunsBytes + "'",
      "image hint_icon",
      "control 104 image 901 at 20,125 32x32",
      "control 105 wrapped textbox at 90,125 290x50",
      "text of 105 '" + notes + "'",
      "control 106 button 'Wiederholen' at 100,190 95x24",
      "control 107 default button 'Beenden' at 205,190 95x24",
      "shortcut 1000 Return 1",
      "shortcut 1000 Escape 0",
      "close 1000",
      "release image 900",
      "release image 901",
  }));
}

TEST(ResultsDialog, TheNotesBoxIsNeverLowerThanItsMarkNorHigherThanTheScreenAllows) {
  struct Row {
    std::string notes;
    seams::Size workArea;
    const char* box;
    const char* window;
  };
  const std::string many(4000, 'x');
  const Row rows[] = {
      {"Kurz.", {1280, 1024}, "control 105 wrapped textbox at 90,125 290x48", "400x228"},
      {many, {1280, 1024}, "control 105 wrapped textbox at 90,125 290x200", "400x380"},
      {many, {0, 0}, "control 105 wrapped textbox at 90,125 290x200", "400x380"},
      // 300 pixels high: 40 for the frame, 170 for the plain dialog, 10 for the gap.
      {many, {360, 300}, "control 105 wrapped textbox at 90,125 290x80", "400x260"},
      {many, {320, 200}, "control 105 wrapped textbox at 90,125 290x48", "400x228"},
  };
  for (const Row& row : rows) {
    fakes::FakeToolkit toolkit;
    toolkit.workArea = row.workArea;
    toolkit.events.push_back({EventKind::Shortcut, 1000, 0});
    ui::ShowResultsDialog(toolkit, kBenchWindow, kTwoRuns,
                          encoding::Cp1252View::FromBytes(row.notes));
    EXPECT_EQ(toolkit.log[0], std::string("open 1000 ") + row.window +
                                  " 'Grafikkarten-Benchmark | Tessolar' titled owner 0");
    EXPECT_EQ(toolkit.log[10], row.box);
  }
}

TEST(ResultsDialog, WithNotesTabGoesResultsNotesButtonsAndReturnInTheNotesDoesNothing) {
  struct Row {
    const char* name;
    std::vector<std::string> actions;
    ResultsAnswer result;
  };
  using enum ResultsAnswer;
  const Row rows[] = {
      {"Return at once: Beenden has the focus", {"return"}, End},
      {"Shift+Tab to Wiederholen, Return", {"shift+tab", "return"}, Repeat},
      {"Shift+Tab twice: the notes; Return does nothing", {"shift+tab", "shift+tab", "return",
                                                           "escape"}, End},
      {"Tab twice: the notes", {"tab", "tab", "return", "escape"}, End},
      {"four Tabs come back to Beenden", {"tab", "tab", "tab", "tab", "return"}, End},
      {"three Tabs reach Wiederholen", {"tab", "tab", "tab", "return"}, Repeat},
      {"a click into the notes is ignored", {"click wrapped textbox", "click 'Wiederholen'"},
       Repeat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fakes::FakeToolkit toolkit;
    ScriptedUser user{toolkit, {row.actions.begin(), row.actions.end()}, 1000};
    user.Install();
    EXPECT_EQ(ui::ShowResultsDialog(toolkit, kBenchWindow, kTwoRuns, "In Lauf 1 war etwas."_cp1252),
              row.result);
    EXPECT_TRUE(user.actions.empty()) << "the dialog returned before the last action";
  }
}

}  // namespace
