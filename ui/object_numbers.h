#pragma once

// The numbers by which the windows and dialogs name what they ask of the toolkit. Where the
// toolkit chooses a number (the dialogs' windows, their icons, every control), the caller
// keeps what it returns; these are the ones the program chooses itself.
namespace ui {

// The windows: the splash window and, once the splash has gone, the benchmark window.
inline constexpr int kMainWindow = 0;

// Images: the title picture of the splash window.
inline constexpr int kSplashImage = 2;

// Timers: the splash window's, which fires every two seconds until the window is closed.
inline constexpr int kSplashTimer = 3;

// Fonts, loaded at start: "Arial" 9 pt, the default of every control, and "Arial" 10 pt bold
// for headings.
inline constexpr int kDefaultFont = 4;
inline constexpr int kHeadingFont = 5;

// Shortcuts of a dialog with a yes and a no button, registered on the dialog's window.
inline constexpr int kDialogEscape = 0;
inline constexpr int kDialogReturn = 1;

}  // namespace ui
