#pragma once

#include <memory>
#include <string>

#include "settings/settings_seam.h"

namespace settings {

// The program's own settings: Kerbo.ini in the settings folder inside the user's settings
// base (settings_folder.h), opened as a SettingsFile. What each program's entry hands the
// flow.
class UserSettings final : public SettingsSource {
 public:
  void SetUpSettingsFolder() override;
  // Without SetUpSettingsFolder first there is no folder: nothing is read, and a write is
  // refused on close.
  std::unique_ptr<Settings> OpenSettings() override;

 private:
  std::string m_folder;  // as SetUpSettingsFolder found it; empty: none
};

}  // namespace settings
