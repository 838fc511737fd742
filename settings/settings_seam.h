#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The open settings as the program's logic uses them: the file on disk (SettingsFile) in the
// program, settings in memory in the unit tests.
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

}  // namespace settings
