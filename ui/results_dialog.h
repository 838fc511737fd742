#pragma once

#include "encoding/cp1252_text.h"
#include "seams/toolkit.h"
#include "ui/dialog_answer.h"

namespace ui {

// How the results dialog was left: "Wiederholen" for one more run, or any other way out.
enum class ResultsAnswer { End = 0, Repeat = 1 };

// Shows the results (newest line first) in a dialog owned by and centred
// on `owner`, and waits for the user. Returns Repeat for "Wiederholen" and End for every
// other way out ("Beenden", Escape, a close request of any window). The dialog is closed on
// return, after its owner has been made the active window again.
// Notes on the figures (wrapped to the box's width) stand below the
// results, marked by a warning triangle; the dialog grows to hold them, up to a height from
// which their box scrolls. Without notes it is the plain dialog of 400 x 170.
// Needs the default control font set and the heading font loaded.
ResultsAnswer ShowResultsDialog(seams::Toolkit& toolkit, int owner,
                                encoding::Cp1252View resultsText,
                                encoding::Cp1252View notesText = {});

}  // namespace ui
