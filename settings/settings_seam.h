#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// How the program's logic reaches the user's settings: the flow through a SettingsSource it
// is given, the hint dialog through the open Settings the flow hands it. The program uses
// the file on disk (UserSettings, SettingsFile); the flow's unit tests use a file in memory.
// An interface of the settings room rather than of seams/, which knows no room: the real
// settings live here, and ui/ and app/ may use this room.
namespace settings {

// The one key the program uses: the hint is shown while it is 0 or missing; the hint
// dialog's box writes 1 (ticked) or 0.
inline constexpr std::string_view kHideTipKey = "HideTip";

// Open settings. Values written reach the file only through CloseSettings: settings that end
// without that call store nothing (see SettingsFile for why).
class Settings {
 public:
  virtual ~Settings() = default;

  // The key's value; `fallback` when the key is not there (or the settings are closed).
  // Keys compare without regard to the case of A-Z.
  virtual std::int32_t ReadSettingInt(std::string_view key, std::int32_t fallback) const = 0;
  // Sets the key's value in memory.
  virtual void WriteSettingInt(std::string_view key, std::int32_t value) = 0;
  // Stores the values written since the settings were opened, then closes them. Nothing when
  // there was nothing to store or it was stored; else a line for stderr (UTF-8, without the
  // program's name) saying that the setting was not stored, and why.
  virtual std::optional<std::string> CloseSettings() = 0;
};

// Where the flow's settings come from.
class SettingsSource {
 public:
  virtual ~SettingsSource() = default;

  // Finds where the settings folder belongs and makes it when nothing of that name is there
  // yet. Called once, before the settings are opened.
  virtual void SetUpSettingsFolder() = 0;
  // The settings file in that folder, open (never null). A file that cannot be opened
  // counts as missing: reads give their fallback, and a write is tried on close.
  virtual std::unique_ptr<Settings> OpenSettings() = 0;
};

}  // namespace settings
