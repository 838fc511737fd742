// Keys and clicks through the Win32 toolkit, pressed as a user would (SendInput): shortcuts
// of the active window, Tab order, check boxes and buttons.
#include "toolkit_fixture.h"

namespace {

using namespace encoding::literals;

using seams::Event;
using seams::EventKind;
using seams::Key;
using namespace win_toolkit_test;

// A window like the results dialog with notes over an owner with its own Escape shortcut:
// controls made in the order check box, label, text box, wrapped text box, image, button,
// button.
struct KeysTest : ToolkitTest {
  int owner = 0;
  int dialog = 0;
  int checkBox = 0;
  int textBox = 0;
  int notesBox = 0;
  int yes = 0;
  int no = 0;

  void SetUp() override {
    owner = Open(0, 512, 512);
    toolkit->AddShortcut(owner, Key::Escape, 7);
    dialog = Open(seams::kToolkitChooses, 400, 220, owner);
    checkBox = toolkit->AddCheckBox(90, 10, 290, 20, "Diese Meldung nicht mehr anzeigen."_cp1252);
    toolkit->AddText(90, 30, 290, 15, "Ergebnisse"_cp1252, seams::TextAlign::Left);
    textBox = toolkit->AddTextBox(90, 45, 290, 70);
    toolkit->SetControlText(textBox, " Lauf 1 : 9,78 ( ± 0,41 )"_cp1252);
    notesBox = toolkit->AddWrappedTextBox(90, 125, 290, 40);
    toolkit->SetControlText(notesBox, "In Lauf 1 war das Fenster verdeckt."_cp1252);
    toolkit->AddImage(20, 50, 32, 32, toolkit->DecodeImage(seams::kToolkitChooses, "results_icon"));
    yes = toolkit->AddButton(100, 180, 95, 24, "Wiederholen"_cp1252, false);
    no = toolkit->AddButton(205, 180, 95, 24, "Beenden"_cp1252, true);
    toolkit->SetFocus(no);
    toolkit->AddShortcut(dialog, Key::Return, 1);
    toolkit->AddShortcut(dialog, Key::Escape, 0);
    Drain();
  }

  HWND Handle(int window) { return toolkit->NativeWindow(window); }
};

TEST_F(KeysTest, ReturnAndEscapeAreShortcutsOfTheActiveWindowOnly) {
  Press(VK_RETURN);
  Event event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::Shortcut);
  EXPECT_EQ(event.number, 1);
  EXPECT_EQ(event.window, dialog);
  Press(VK_ESCAPE);
  event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::Shortcut);
  EXPECT_EQ(event.number, 0);
  EXPECT_EQ(event.window, dialog);
  EXPECT_TRUE(EventsWithin(*toolkit, 200).empty()) << "the focused button saw no key";

  // With modifiers Return is no shortcut.
  Press(VK_RETURN, {VK_SHIFT});
  Press(VK_RETURN, {VK_CONTROL});
  EXPECT_TRUE(EventsWithin(*toolkit, 300).empty());

  // The owner active: the dialog's shortcuts are quiet, the owner's act.
  SetForegroundWindow(Handle(owner));
  ASSERT_TRUE(WaitActive(Handle(owner)));
  Drain();
  Press(VK_RETURN);
  EXPECT_TRUE(EventsWithin(*toolkit, 300).empty());
  Press(VK_ESCAPE);
  event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::Shortcut);
  EXPECT_EQ(event.number, 7);
  EXPECT_EQ(event.window, owner);
}

TEST_F(KeysTest, ShortcutsComeBeforeTheFocusedTextBoxes) {
  for (const int box : {textBox, notesBox}) {
    SCOPED_TRACE(box);
    toolkit->SetFocus(box);
    ASSERT_EQ(toolkit->FocusedControl(), box);
    Press(VK_ESCAPE);
    Press(VK_RETURN);
    const std::vector<Event> events = EventsWithin(*toolkit, 400);
    ASSERT_EQ(events.size(), 2u) << "the box neither closed its window nor kept a key";
    EXPECT_EQ(events[0].kind, EventKind::Shortcut);
    EXPECT_EQ(events[0].number, 0);
    EXPECT_EQ(events[1].kind, EventKind::Shortcut);
    EXPECT_EQ(events[1].number, 1);
    EXPECT_TRUE(IsWindowVisible(Handle(dialog)));
  }
}

TEST_F(KeysTest, TabGoesThroughTheTabStopsInCreationOrderAndWraps) {
  ASSERT_EQ(toolkit->FocusedControl(), no);
  const struct {
    bool back;
    int* expected;
  } steps[] = {{false, &checkBox}, {false, &textBox}, {false, &notesBox}, {false, &yes},
               {false, &no},       {false, &checkBox}, {true, &no},  {true, &yes},
               {true, &notesBox},  {true, &textBox},  {true, &checkBox}};
  int step = 0;
  for (const auto& [back, expected] : steps) {
    SCOPED_TRACE(step++);
    if (back) {
      Press(VK_TAB, {VK_SHIFT});
    } else {
      Press(VK_TAB);
    }
    EXPECT_TRUE(PumpUntil(*toolkit, [&, want = *expected] {
      return toolkit->FocusedControl() == want;
    })) << "focus on " << toolkit->FocusedControl() << ", wanted " << *expected;
  }
  char text[64] = {};
  GetWindowTextA(toolkit->ControlWindow(textBox), text, sizeof text);
  EXPECT_EQ(std::string(text), " Lauf 1 : 9,78 ( \xB1 0,41 )") << "no Tab went into the box";
  GetWindowTextA(toolkit->ControlWindow(notesBox), text, sizeof text);
  EXPECT_EQ(std::string(text), "In Lauf 1 war das Fenster verdeckt.") << "nor into this one";
}

TEST_F(KeysTest, FocusComesBackWithTheWindow) {
  toolkit->SetFocus(yes);
  SetForegroundWindow(Handle(owner));
  ASSERT_TRUE(WaitActive(Handle(owner)));
  EXPECT_EQ(toolkit->FocusedControl(), seams::kNoControl);
  SetForegroundWindow(Handle(dialog));
  ASSERT_TRUE(WaitActive(Handle(dialog)));
  EXPECT_EQ(toolkit->FocusedControl(), yes);
}

TEST_F(KeysTest, CheckBoxTogglesAndReportsBySpaceAndClick) {
  toolkit->SetFocus(checkBox);
  EXPECT_FALSE(toolkit->IsChecked(checkBox));
  Press(VK_SPACE);
  Event event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::ControlActivated);
  EXPECT_EQ(event.number, checkBox);
  EXPECT_EQ(event.window, dialog);
  EXPECT_TRUE(toolkit->IsChecked(checkBox)) << "toggled before it is reported";

  ClickCentre(toolkit->ControlWindow(checkBox));
  event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::ControlActivated);
  EXPECT_EQ(event.number, checkBox);
  EXPECT_FALSE(toolkit->IsChecked(checkBox));
  EXPECT_TRUE(EventsWithin(*toolkit, 200).empty());
  EXPECT_FALSE(toolkit->IsChecked(yes)) << "a button is no check box";
}

TEST_F(KeysTest, ButtonsReportClicksAndSpace) {
  ClickCentre(toolkit->ControlWindow(yes));
  Event event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::ControlActivated);
  EXPECT_EQ(event.number, yes);
  EXPECT_EQ(toolkit->FocusedControl(), yes) << "a click gives a button the focus";

  toolkit->SetFocus(no);
  Press(VK_SPACE);
  event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::ControlActivated);
  EXPECT_EQ(event.number, no);

  ClickCentre(toolkit->ControlWindow(textBox));
  EXPECT_TRUE(EventsWithin(*toolkit, 300).empty()) << "the text box is no button";
}

}  // namespace
