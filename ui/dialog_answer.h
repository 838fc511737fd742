#pragma once

#include "seams/toolkit.h"

namespace ui {

// Pending: the event decides nothing; the dialog goes on waiting and the event is dropped.
enum class ButtonAnswer { Pending, No, Yes };

// What one event means to a dialog with a yes button and a no button: a close request of
// any window and Escape say No, a click says its button's answer, and Return acts for the
// button that has the keyboard focus (nothing on any other control).
ButtonAnswer ButtonDialogAnswer(const seams::Event& event, seams::Toolkit& toolkit, int yesButton,
                                int noButton);

}  // namespace ui
