#include "ui/dialog_answer.h"

#include "ui/object_numbers.h"

namespace ui {

ButtonAnswer ButtonDialogAnswer(const seams::Event& event, seams::Toolkit& toolkit,
                                DialogWindows windows, int yesButton, int noButton) {
  if (event.kind == seams::EventKind::CloseRequest) {
    // The owner goes together with the dialog: closing it answers the dialog as well.
    const bool ours = event.window == windows.dialog || event.window == windows.owner ||
                      event.window == seams::kEveryWindow;
    return ours ? ButtonAnswer::No : ButtonAnswer::Pending;
  }
  // Clicks and keys count only in the dialog's own window; another window's shortcut may
  // carry the same number.
  if (event.window != windows.dialog) return ButtonAnswer::Pending;
  switch (event.kind) {
    case seams::EventKind::ControlActivated:
      if (event.number == noButton) return ButtonAnswer::No;
      if (event.number == yesButton) return ButtonAnswer::Yes;
      return ButtonAnswer::Pending;
    case seams::EventKind::Shortcut:
      if (event.number == kDialogEscape) return ButtonAnswer::No;
      if (event.number == kDialogReturn) {
        const int focused = toolkit.FocusedControl();
        if (focused == yesButton) return ButtonAnswer::Yes;
        if (focused == noButton) return ButtonAnswer::No;
      }
      return ButtonAnswer::Pending;
    default:  // timers and everything else
      return ButtonAnswer::Pending;
  }
}

}  // namespace ui
