#pragma once

#include "seams/toolkit.h"
#include "settings/settings_seam.h"
#include "ui/dialog_answer.h"

namespace ui {

// How the hint dialog was left: "Akzeptieren", or "Abbrechen", Escape or a close request.
enum class HintAnswer { Cancelled = 0, Accepted = 1 };

// Advises the user to close other programs, in a dialog owned by and centred on `owner`
// (the splash window). Returns Accepted for "Akzeptieren" and Cancelled for "Abbrechen",
// Escape and every close request. Each toggle of "Diese Meldung nicht mehr anzeigen." writes
// "HideTip" (1 ticked, 0 not) into the open `userSettings` at once, whichever way the dialog
// is left. The dialog stays open on return; it goes when its owner is closed.
HintAnswer ShowHintDialog(seams::Toolkit& toolkit, int owner, settings::Settings& userSettings);

}  // namespace ui
