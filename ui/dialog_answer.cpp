#include "ui/dialog_answer.h"

#include "ui/object_numbers.h"

namespace ui {

ButtonAnswer ButtonDialogAnswer(const seams::Event& event, seams::Toolkit& toolkit, int yesButton,
                                int noButton) {
  switch (event.kind) {
    case seams::EventKind::CloseRequest:
      return ButtonAnswer::No;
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
    default:  // timers, among them the splash window's, and everything else
      return ButtonAnswer::Pending;
  }
}

}  // namespace ui
