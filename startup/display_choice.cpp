#include "startup/display_choice.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace startup {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// argv[i] with one leading '-' of "--name" dropped, as Qt reads its options.
std::string_view OptionName(const char* arg) {
  std::string_view name = arg;
  if (name.starts_with("--")) name.remove_prefix(1);
  return name;
}

}  // namespace

WindowSystem PlatformWindowSystem(std::string_view entry) {
  // Qt drops empty parts around ':' before it takes the first as the name.
  while (entry.starts_with(':')) entry.remove_prefix(1);
  const std::string_view name = entry.substr(0, entry.find(':'));
  if (EqualsIgnoringCase(name, "xcb")) return WindowSystem::X11;
  if (EqualsIgnoringCase(name, "wayland") || EqualsIgnoringCase(name, "wayland-egl")) {
    return WindowSystem::Wayland;
  }
  return WindowSystem::None;
}

std::vector<std::string_view> PlatformEntries(std::string_view choice) {
  std::vector<std::string_view> entries;
  while (!choice.empty()) {
    const std::size_t end = choice.find(';');
    const std::string_view entry = choice.substr(0, end);
    if (entry.find_first_not_of(':') != std::string_view::npos) entries.push_back(entry);
    choice = end == std::string_view::npos ? std::string_view() : choice.substr(end + 1);
  }
  return entries;
}

const char* PlatformOption(int argc, char** argv) {
  const char* value = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = OptionName(argv[i]);
    const bool takesValue = name == "-platform" || name == "-platformpluginpath" ||
                            name == "-platformtheme" || name == "-qwindowgeometry" ||
                            name == "-geometry" || name == "-qwindowtitle" ||
                            name == "-title" || name == "-qwindowicon" || name == "-icon";
    if (!takesValue || i + 1 >= argc) continue;
    if (name == "-platform") value = argv[i + 1];
    ++i;
  }
  return value;
}

const char* DisplayOption(int argc, char** argv) {
  const char* value = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view name = OptionName(argv[i]);
    if (name == "-display") value = argv[i + 1];
    if (name == "-display" || name == "-name") ++i;
  }
  return value;
}

bool IsValidScaleFactor(std::string_view value) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  if (value.empty()) return true;
  if (value.front() == '+') value.remove_prefix(1);
  // Digits with a decimal point and an exponent only: "nan", "inf" and hexadecimal
  // numbers are not scale factors.
  if (value.empty() || value.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return false;
  }
  double factor = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), factor,
                      std::chars_format::general);
  return error == std::errc() && end == value.data() + value.size() && std::isfinite(factor) &&
         factor > 0;
}

bool CanDrawOn(std::span<const ScreenVisual> visuals) {
  for (const ScreenVisual& visual : visuals) {
    if (visual.trueColor && visual.depth >= 16) return true;
  }
  return false;
}

}  // namespace startup
