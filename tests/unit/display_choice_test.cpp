#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/display_choice.h"

namespace {

using startup::WindowSystem;

TEST(DisplayChoice, OnlyPlatformsThatShowWindowsOnAScreenAreX11OrWayland) {
  struct Row {
    const char* entry;
    WindowSystem system;
  };
  const Row rows[] = {
      {"xcb", WindowSystem::X11},          {"XCB", WindowSystem::X11},
      {"xcb:foo=1", WindowSystem::X11},    {":xcb", WindowSystem::X11},
      {"wayland", WindowSystem::Wayland},  {"wayland-egl", WindowSystem::Wayland},
      {"Wayland:x", WindowSystem::Wayland}, {"offscreen", WindowSystem::None},
      {"minimal", WindowSystem::None},     {"minimalegl", WindowSystem::None},
      {"vnc", WindowSystem::None},         {"vnc:size=800x600", WindowSystem::None},
      {"eglfs", WindowSystem::None},       {"linuxfb", WindowSystem::None},
      {"vkkhrdisplay", WindowSystem::None}, {"bogus", WindowSystem::None},
      {"xcbx", WindowSystem::None},        {"waylandfoo", WindowSystem::None},
      {" xcb", WindowSystem::None},        {"", WindowSystem::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    EXPECT_EQ(startup::PlatformWindowSystem(row.entry), row.system);
  }
}

TEST(DisplayChoice, ListEntriesComeInQtsOrderWithoutEmptyOnes) {
  using Entries = std::vector<std::string_view>;
  EXPECT_EQ(startup::PlatformEntries("xcb"), Entries({"xcb"}));
  EXPECT_EQ(startup::PlatformEntries("wayland;xcb"), Entries({"wayland", "xcb"}));
  EXPECT_EQ(startup::PlatformEntries(";offscreen;;xcb:a;"), Entries({"offscreen", "xcb:a"}));
  EXPECT_EQ(startup::PlatformEntries(";:;"), Entries());
  EXPECT_EQ(startup::PlatformEntries(""), Entries());
}

TEST(DisplayChoice, PlatformAndDisplayOptionsAsQtReadsThem) {
  struct Row {
    const char* name;
    std::vector<std::string> args;  // after the program's name
    const char* platform;           // nullptr: none
    const char* display;
  };
  const Row rows[] = {
      {"none", {"10"}, nullptr, nullptr},
      {"single dash", {"10", "-platform", "vnc"}, "vnc", nullptr},
      {"double dash", {"10", "--platform", "offscreen"}, "offscreen", nullptr},
      {"the last one counts", {"10", "-platform", "xcb", "-platform", "minimal"}, "minimal",
       nullptr},
      {"without a value", {"10", "-platform"}, nullptr, nullptr},
      {"a title is no option", {"10", "-qwindowtitle", "-platform", "-platform", "xcb"}, "xcb",
       nullptr},
      {"the theme's value is no option", {"10", "-platformtheme", "-platform"}, nullptr, nullptr},
      {"display", {"10", "-display", ":3", "--display", ":4.1"}, nullptr, ":4.1"},
      {"both", {"10", "-display", ":3", "-platform", "xcb"}, "xcb", ":3"},
      {"a name is no display", {"10", "-name", "-display"}, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> storage = row.args;
    storage.insert(storage.begin(), "grafikkarten-benchmark");
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());
    const char* platformValue = startup::PlatformOption(argc, argv.data());
    const char* displayValue = startup::DisplayOption(argc, argv.data());
    EXPECT_EQ(platformValue == nullptr ? "(none)" : std::string(platformValue),
              row.platform == nullptr ? "(none)" : std::string(row.platform));
    EXPECT_EQ(displayValue == nullptr ? "(none)" : std::string(displayValue),
              row.display == nullptr ? "(none)" : std::string(row.display));
  }
}

TEST(DisplayChoice, ScaleFactorMustBeAFiniteNumberAboveZero) {
  struct Row {
    const char* value;
    bool valid;
  };
  const Row rows[] = {
      {"", true},      {"1", true},     {"2", true},        {"1.5", true},
      {" 1.25 ", true}, {"+2", true},   {"1e0", true},      {"0.01", true},
      {"0", false},    {"0.0", false},  {"-0", false},      {"-2", false},
      {"-0.5", false}, {"abc", false},  {"1,5", false},     {"nan", false},
      {"inf", false},  {"-inf", false}, {"0x2", false},     {"1e999", false},
      {"2x", false},   {".", false},    {"+", false},       {" ", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.value + "\"");
    EXPECT_EQ(startup::IsValidScaleFactor(row.value), row.valid);
  }
}

TEST(DisplayChoice, AScreenNeedsATrueColorVisualOfSixteenBitsOrMore) {
  using startup::ScreenVisual;
  struct Row {
    const char* name;
    std::vector<ScreenVisual> visuals;
    bool drawable;
  };
  const Row rows[] = {
      {"24-bit screen", {{24, true}, {32, true}}, true},
      {"16-bit screen", {{16, true}, {16, false}}, true},
      {"16-bit screen with composite", {{16, true}, {32, true}}, true},
      {"8-bit screen", {{8, false}, {8, false}, {8, true}}, false},
      {"15-bit screen", {{15, true}, {15, false}}, false},
      {"24-bit DirectColor only", {{24, false}}, false},
      {"no visuals", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(startup::CanDrawOn(row.visuals), row.drawable);
  }
}

}  // namespace
