#include "settings/settings_file.h"

#include <algorithm>
#include <optional>

#include "settings/settings_store.h"

namespace settings {

void OpenSettings(Settings& settings, const std::string& path) {
  CloseSettings(settings);
  settings.open = true;
  settings.path = path;
  if (path.empty()) return;
  settings.file = platform::File::OpenReadWrite(path);
  if (!settings.file.IsOpen()) {
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::NotWritable;
    settings.notWritableError = settings.file.LastError();
    settings.file = platform::File::OpenReadOnly(path);
  } else if (settings.file.TryLock() == platform::File::LockResult::Busy) {
    // Another instance has it open: it is read as it is, and left to that one.
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::Locked;
  }
  if (!settings.file.IsOpen()) {
    // Counts as missing: created on close if a value is written.
    settings.readOnly = false;
    settings.readOnlyCause = ReadOnlyCause::None;
    return;
  }
  // One octet more than the limit tells a file at the limit from a larger one.
  std::optional<std::string> bytes = settings.file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    // Writing back what was read so far would lose the rest of the file.
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::Unreadable;
    return;
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    bytes->resize(kMaxSettingsFileBytes);
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::TooLarge;
  } else if (!settings.readOnly) {
    settings.original = *bytes;
  }
  settings.content = ParseSettingsText(*bytes);
}

std::int32_t ReadSettingInt(const Settings& settings, std::string_view key,
                            std::int32_t fallback) {
  if (!settings.open) return fallback;
  const SettingsContent& content = settings.content;
  const std::size_t index = FindKey(content, FileKey(content, key));
  if (index == content.entries.size()) return fallback;
  return ReadScanfInt(content.entries[index].value);
}

void WriteSettingInt(Settings& settings, std::string_view key, std::int32_t value) {
  if (!settings.open) return;
  SetKey(settings.content, key, value);
  const auto known = std::find_if(settings.written.begin(), settings.written.end(),
                                  [key](const auto& write) { return SameKey(write.first, key); });
  if (known != settings.written.end()) {
    known->second = value;
  } else {
    settings.written.emplace_back(key, value);
  }
  settings.modified = true;
}

std::optional<std::string> CloseSettings(Settings& settings) {
  if (!settings.open) return std::nullopt;
  std::optional<std::string> failure;
  if (settings.modified) failure = StoreSettings(settings);
  settings = Settings{};
  return failure;
}

}  // namespace settings
