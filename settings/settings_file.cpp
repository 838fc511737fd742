#include "settings/settings_file.h"

#include <cerrno>
#include <optional>

namespace settings {

SettingsFile::SettingsFile(const std::string& path) { Open(path); }

std::optional<std::string> SettingsFile::OpenSettings(const std::string& path) {
  std::optional<std::string> closing = CloseSettings();
  Open(path);
  return closing;
}

void SettingsFile::Open(const std::string& path) {
  m_open = true;
  m_path = path;
  if (path.empty()) return;
  m_file = os::File::OpenReadWrite(path);
  if (!m_file.IsOpen()) {
    m_notWritableError = m_file.LastError();
    // EBUSY: another program has the file open for writing and keeps writers out (the
    // sharing modes of win_os/, which are the lock there): it is read, and left to that one.
    m_readOnlyCause =
        m_notWritableError == EBUSY ? ReadOnlyCause::Locked : ReadOnlyCause::NotWritable;
    m_file = os::File::OpenReadOnly(path);
  } else if (m_file.TryLock() == os::File::LockResult::Busy) {
    // Another instance has it open: it is read as it is, and left to that one.
    m_readOnlyCause = ReadOnlyCause::Locked;
  }
  if (!m_file.IsOpen()) {
    // Counts as missing: created on close if a value is written.
    m_readOnlyCause = ReadOnlyCause::None;
    return;
  }
  // One octet more than the limit tells a file at the limit from a larger one.
  std::optional<std::string> bytes = m_file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    // Writing back what was read so far would lose the rest of the file.
    m_readOnlyCause = ReadOnlyCause::Unreadable;
    return;
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    bytes->resize(kMaxSettingsFileBytes);
    m_readOnlyCause = ReadOnlyCause::TooLarge;
  } else if (!IsReadOnly()) {
    m_original = *bytes;
  }
  m_values = SettingsValues(ParseSettingsText(*bytes));
}

std::int32_t SettingsFile::ReadSettingInt(std::string_view key, std::int32_t fallback) const {
  if (!m_open) return fallback;
  return m_values.Read(key, fallback);
}

void SettingsFile::WriteSettingInt(std::string_view key, std::int32_t value) {
  if (m_open) m_values.Write(key, value);
}

std::optional<std::string> SettingsFile::CloseSettings() {
  if (!m_open) return std::nullopt;
  std::optional<std::string> failure;
  if (m_values.IsModified()) failure = StoreSettings();
  Reset();
  return failure;
}

void SettingsFile::Reset() {
  m_open = false;
  m_path.clear();
  m_file = os::File{};
  m_readOnlyCause = ReadOnlyCause::None;
  m_notWritableError = 0;
  m_original.clear();
  m_values = SettingsValues{};
}

}  // namespace settings
