#pragma once

#include "seams/toolkit.h"

namespace ui {

// Pending: the event decides nothing; the dialog goes on waiting and the event is dropped.
enum class ButtonAnswer { Pending, No, Yes };

// A dialog's window and the window that owns it.
struct DialogWindows {
  int dialog = 0;
  int owner = 0;
};

// What one event means to a dialog with a yes button and a no button: a close request of
// the dialog or its owner and Escape in the dialog say No, a click in the dialog says its
// button's answer, and Return in the dialog acts for the button that has the keyboard focus
// (nothing on any other control). Events of other windows decide nothing.
ButtonAnswer ButtonDialogAnswer(const seams::Event& event, seams::Toolkit& toolkit,
                                DialogWindows windows, int yesButton, int noButton);

}  // namespace ui
