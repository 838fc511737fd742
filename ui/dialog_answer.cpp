#include "ui/dialog_answer.h"

#include "ui/object_numbers.h"

namespace ui {

int ButtonDialogAnswer(const seams::Event& event, seams::Toolkit& toolkit, int yesButton,
                       int noButton) {
  switch (event.kind) {
    case seams::EventKind::CloseRequest:
      return 0;
    case seams::EventKind::ControlActivated:
      if (event.number == noButton) return 0;
      if (event.number == yesButton) return 1;
      return kNoAnswer;
    case seams::EventKind::Shortcut:
      if (event.number == kDialogEscape) return 0;
      if (event.number == kDialogReturn) {
        const int focused = toolkit.FocusedControl();
        if (focused == yesButton) return 1;
        if (focused == noButton) return 0;
      }
      return kNoAnswer;
    default:  // timers, among them the splash window's, and everything else
      return kNoAnswer;
  }
}

}  // namespace ui
