#include "settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "settings/settings_store.h"

namespace settings {

void OpenSettings(Settings& userSettings, const std::string& path) {
  CloseSettings(userSettings);
  userSettings.open = true;
  userSettings.path = path;
  if (path.empty()) return;
  userSettings.file = os::File::OpenReadWrite(path);
  if (!userSettings.file.IsOpen()) {
    userSettings.readOnly = true;
    userSettings.notWritableError = userSettings.file.LastError();
    // EBUSY: another program has the file open for writing and keeps writers out (Windows'
    // sharing modes, which are the lock there): it is read, and left to that one.
    userSettings.readOnlyCause = userSettings.notWritableError == EBUSY
                                     ? ReadOnlyCause::Locked
                                     : ReadOnlyCause::NotWritable;
    userSettings.file = os::File::OpenReadOnly(path);
  } else if (userSettings.file.TryLock() == os::File::LockResult::Busy) {
    // Another instance has it open: it is read as it is, and left to that one.
    userSettings.readOnly = true;
    userSettings.readOnlyCause = ReadOnlyCause::Locked;
  }
  if (!userSettings.file.IsOpen()) {
    // Counts as missing: created on close if a value is written.
    userSettings.readOnly = false;
    userSettings.readOnlyCause = ReadOnlyCause::None;
    return;
  }
  // One octet more than the limit tells a file at the limit from a larger one.
  std::optional<std::string> bytes = userSettings.file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    // Writing back what was read so far would lose the rest of the file.
    userSettings.readOnly = true;
    userSettings.readOnlyCause = ReadOnlyCause::Unreadable;
    return;
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    bytes->resize(kMaxSettingsFileBytes);
    userSettings.readOnly = true;
    userSettings.readOnlyCause = ReadOnlyCause::TooLarge;
  } else if (!userSettings.readOnly) {
    userSettings.original = *bytes;
  }
  userSettings.content = ParseSettingsText(*bytes);
}

std::int32_t ReadSettingInt(const Settings& userSettings, std::string_view key,
                            std::int32_t fallback) {
  if (!userSettings.open) return fallback;
  const SettingsContent& content = userSettings.content;
  const std::size_t index = FindKey(content, FileKey(content, key));
  if (index == content.entries.size()) return fallback;
  return ReadScanfInt(content.entries[index].value);
}

void WriteSettingInt(Settings& userSettings, std::string_view key, std::int32_t value) {
  if (!userSettings.open) return;
  SetKey(userSettings.content, key, value);
  const auto known = std::find_if(userSettings.written.begin(), userSettings.written.end(),
                                  [key](const auto& write) { return SameKey(write.first, key); });
  if (known != userSettings.written.end()) {
    known->second = value;
  } else {
    userSettings.written.emplace_back(key, value);
  }
  userSettings.modified = true;
}

std::optional<std::string> CloseSettings(Settings& userSettings) {
  if (!userSettings.open) return std::nullopt;
  std::optional<std::string> failure;
  if (userSettings.modified) failure = StoreSettings(userSettings);
  userSettings = Settings{};
  return failure;
}

}  // namespace settings
