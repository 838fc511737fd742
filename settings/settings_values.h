#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_text.h"

namespace settings {

// The values of open settings in memory: the entries read from the file, and every key
// written since with its last value, which is set again in the file as it is when the
// settings are closed (it may have changed meanwhile).
class SettingsValues {
 public:
  SettingsValues() = default;
  explicit SettingsValues(SettingsContent content) : m_content(std::move(content)) {}

  // The key's value as ReadKeyInt reads it; `fallback` when it is not found.
  std::int32_t Read(std::string_view key, std::int32_t fallback) const;
  // Sets the key in the entries and remembers it as written.
  void Write(std::string_view key, std::int32_t value);
  // Sets every written key again, in the order first written, in `content`.
  void ApplyWritesTo(SettingsContent& content) const;

  bool IsModified() const { return !m_written.empty(); }
  // The entries as read, with the values written since.
  const SettingsContent& Content() const { return m_content; }

 private:
  SettingsContent m_content;
  std::vector<std::pair<std::string, std::int32_t>> m_written;
};

}  // namespace settings
