#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The decisions about the window system that can be taken from the command line and the
// environment alone, before anything connects: which Qt platform the user chose, whether
// it shows windows on a screen someone sees, whether a scale factor can be drawn with.
namespace startup {

// What a Qt platform plugin shows its windows on. Only X11 and Wayland put them on a
// screen; every other plugin (offscreen, minimal, vnc, eglfs, linuxfb, ...) draws into
// memory, onto a network or onto the bare framebuffer without anyone to see it.
enum class WindowSystem { X11, Wayland, None };

// The window system of one entry of a platform choice, "name" or "name:options". The name
// is compared without regard to case, as Qt loads its plugins.
WindowSystem PlatformWindowSystem(std::string_view entry);

// The entries of a platform choice "a;b" in the order Qt tries them; empty ones are skipped.
std::vector<std::string_view> PlatformEntries(std::string_view choice);

// The value of Qt's -platform (or --platform) option as QGuiApplication reads argv: the last
// one counts, and the values of the other options it takes are not options themselves.
// nullptr when there is none.
const char* PlatformOption(int argc, char** argv);

// The value of the X11 platform's -display (or --display) option, the last one; nullptr
// when there is none.
const char* DisplayOption(int argc, char** argv);

// A value of QT_SCALE_FACTOR the program can draw with: a finite number above 0, written
// as Qt reads it (decimal point, optional exponent, blanks around it). An empty value
// counts as unset and is valid.
bool IsValidScaleFactor(std::string_view value);

// One visual of an X screen.
struct ScreenVisual {
  int depth = 0;
  bool trueColor = false;
};

// Whether OpenGL and the widgets can draw on a screen with these visuals: it needs a
// TrueColor visual of at least 16 bits (16, 24, 30 or 32). An 8-bit screen (palette
// visuals only) or a 15-bit one cannot.
bool CanDrawOn(std::span<const ScreenVisual> visuals);

}  // namespace startup
