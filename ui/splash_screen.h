#pragma once

#include "seams/toolkit.h"

namespace ui {

inline constexpr int kSplashPeriodMs = 2000;  // between two events of the splash timer

// Opens the main window (kMainWindow) as the borderless splash window, sized by the decoded
// title picture and centred on the screen, and returns with the first event of the
// splash timer, about two seconds later. Every event before it (clicks, keys, close
// requests, other timers) is consumed without effect. On return the window, the picture and
// the timer, which goes on firing every 2000 ms, are still there.
void ShowSplash(seams::Toolkit& toolkit);

}  // namespace ui
