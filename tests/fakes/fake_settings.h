#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_seam.h"
#include "settings/settings_text.h"
#include "settings/settings_values.h"

namespace fakes {

// The settings file in memory, as the flow reaches it: `file` holds its bytes (nothing: no
// file), read and written with the settings room's own text rules. `log` tells what the flow
// did with it: "folder", "open", "close".
struct FakeSettingsSource final : settings::SettingsSource {
  std::optional<std::string> file;
  // When set, a close with values to store stores nothing and says this instead (as the
  // real file does when it is only read, or held by a second instance).
  std::optional<std::string> refusal;
  std::vector<std::string> log;

  void SetUpSettingsFolder() override { log.push_back("folder"); }
  std::unique_ptr<settings::Settings> OpenSettings() override;
};

// Settings opened from a FakeSettingsSource. Closing sets the keys written again in the
// source's file as it is then, and stores the text, as the real file does.
class FakeSettings final : public settings::Settings {
 public:
  explicit FakeSettings(FakeSettingsSource& source)
      : m_source(source), m_values(settings::ParseSettingsText(source.file.value_or(""))) {}

  std::int32_t ReadSettingInt(std::string_view key, std::int32_t fallback) const override {
    return m_open ? m_values.Read(key, fallback) : fallback;
  }
  void WriteSettingInt(std::string_view key, std::int32_t value) override {
    if (m_open) m_values.Write(key, value);
  }
  std::optional<std::string> CloseSettings() override {
    if (!m_open) return std::nullopt;
    m_open = false;
    m_source.log.push_back("close");
    if (!m_values.IsModified()) return std::nullopt;
    if (m_source.refusal) return m_source.refusal;
    settings::SettingsContent now = settings::ParseSettingsText(m_source.file.value_or(""));
    m_values.ApplyWritesTo(now);
    m_source.file = settings::SettingsText(now);
    return std::nullopt;
  }

 private:
  FakeSettingsSource& m_source;
  settings::SettingsValues m_values;
  bool m_open = true;
};

inline std::unique_ptr<settings::Settings> FakeSettingsSource::OpenSettings() {
  log.push_back("open");
  return std::make_unique<FakeSettings>(*this);
}

}  // namespace fakes
