#include "ui/results_dialog.h"

#include <algorithm>

#include "ui/dialog_answer.h"
#include "ui/object_numbers.h"
#include "ui/window_titles.h"

namespace ui {

using namespace encoding::literals;

namespace {

// The notes box lies between the results box and the buttons, as wide as the results box;
// the dialog grows by its height and the gap above it.
constexpr int kNotesTop = 125;
constexpr int kNotesGap = 10;
// At least the warning mark's height; from the largest height on, the box scrolls. On a
// small screen the largest height is less, so that the whole dialog, its title bar and
// frame included (kFrameRoom), fits the screen's work area.
constexpr int kNotesMinHeight = 48;
constexpr int kNotesMaxHeight = 200;
constexpr int kFrameRoom = 40;

int LargestNotesHeight(seams::Size workArea) {
  if (workArea.height <= 0) return kNotesMaxHeight;  // not told: as on any usual screen
  const int room = workArea.height - kFrameRoom - 170 - kNotesGap;
  return std::clamp(room, kNotesMinHeight, kNotesMaxHeight);
}

}  // namespace

ResultsAnswer ShowResultsDialog(seams::Toolkit& toolkit, int owner,
                                encoding::Cp1252View resultsText,
                                encoding::Cp1252View notesText) {
  // The boxes read their texts until the dialog closes: copies of the dialog's own.
  const encoding::Cp1252String text(resultsText);
  const encoding::Cp1252String notes(notesText);
  const int notesHeight =
      notes.empty() ? 0
                    : std::clamp(toolkit.WrappedTextBoxHeight(notes, 290), kNotesMinHeight,
                                 LargestNotesHeight(toolkit.WorkArea(owner)));
  const int grown = notes.empty() ? 0 : notesHeight + kNotesGap;
  const int dialog = toolkit.OpenWindow(seams::kToolkitChooses, 400, 170 + grown,
                                        ui::kWindowTitle, seams::WindowStyle::Titled, owner);

  // Asked for at 32 x 32; the control takes the picture's 48 x 48.
  const int icon = toolkit.DecodeImage(seams::kToolkitChooses, "results_icon");
  toolkit.AddImage(20, 50, 32, 32, icon);
  // The heading's box spans the row; its short text leaves the right part to the unit note,
  // which ends at the text box's right edge.
  const int heading = toolkit.AddText(90, 20, 290, 25, "Ergebnisse"_cp1252, seams::TextAlign::Left);
  toolkit.SetControlFont(heading, kHeadingFont);
  toolkit.AddText(200, 20, 180, 25, "Angaben in FPS"_cp1252, seams::TextAlign::Right);

  const int textBox = toolkit.AddTextBox(90, 45, 290, 70);
  toolkit.SetControlText(textBox, text);
  // The notes, marked with the warning triangle beside them as the results are with their
  // icon; Tab reaches them after the results.
  int warning = -1;
  if (!notes.empty()) {
    warning = toolkit.DecodeImage(seams::kToolkitChooses, "hint_icon");
    toolkit.AddImage(20, kNotesTop, 32, 32, warning);
    const int notesBox = toolkit.AddWrappedTextBox(90, kNotesTop, 290, notesHeight);
    toolkit.SetControlText(notesBox, notes);
  }
  const int repeat = toolkit.AddButton(100, 130 + grown, 95, 24, "Wiederholen"_cp1252, false);
  const int quit = toolkit.AddButton(205, 130 + grown, 95, 24, "Beenden"_cp1252, true);
  toolkit.SetFocus(quit);
  // The benchmark window keeps its Escape shortcut: pressed there, it is that window's event
  // and answers nothing here.
  toolkit.AddShortcut(dialog, seams::Key::Return, kDialogReturn);
  toolkit.AddShortcut(dialog, seams::Key::Escape, kDialogEscape);

  // Return in a text box does nothing; everything but "Wiederholen" ends the program.
  ButtonAnswer answer = ButtonAnswer::Pending;
  while (answer == ButtonAnswer::Pending) {
    answer = ButtonDialogAnswer(toolkit.WaitEvent(), toolkit, {dialog, owner}, repeat, quit);
  }

  toolkit.CloseWindow(dialog);
  if (icon >= 0) toolkit.ReleaseImage(icon);
  if (warning >= 0) toolkit.ReleaseImage(warning);
  return answer == ButtonAnswer::Yes ? ResultsAnswer::Repeat : ResultsAnswer::End;
}

}  // namespace ui
