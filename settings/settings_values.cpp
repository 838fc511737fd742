#include "settings/settings_values.h"

#include <algorithm>

namespace settings {

std::int32_t SettingsValues::Read(std::string_view key, std::int32_t fallback) const {
  return ReadKeyInt(m_content, key, fallback);
}

void SettingsValues::Write(std::string_view key, std::int32_t value) {
  SetKey(m_content, key, value);
  const auto known = std::find_if(m_written.begin(), m_written.end(),
                                  [key](const auto& write) { return SameKey(write.first, key); });
  if (known != m_written.end()) {
    known->second = value;
  } else {
    m_written.emplace_back(key, value);
  }
}

void SettingsValues::ApplyWritesTo(SettingsContent& content) const {
  for (const auto& [key, value] : m_written) SetKey(content, key, value);
}

}  // namespace settings
