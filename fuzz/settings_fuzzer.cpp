// Any bytes as a settings file: parsing never fails, writing and reading back gives the same
// entries, values read as "%d" would, and a written value is read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "settings/settings_seam.h"
#include "settings/settings_text.h"
#include "settings/settings_values.h"

namespace {

// The C library's reading of a decimal number, clamped to 32 bits, as the reference.
std::int32_t ReferenceInt(const std::string& value) {
  const long long wide = std::strtoll(value.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(
      wide, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const settings::SettingsContent first = settings::ParseSettingsText(bytes);
  Check(settings::ParseSettingsText(settings::SettingsText(first)) == first);

  for (const settings::SettingsEntry& entry : first.entries) {
    if (entry.kind != settings::SettingsEntryKind::Key) continue;
    // strtoll stops at a NUL, as ReadScanfInt stops at any byte that is no digit.
    Check(settings::ReadScanfInt(entry.value) == ReferenceInt(entry.value));
  }

  // Look-up and writing on the parsed entries, without a file. The key is ASCII, the same
  // in both modes.
  settings::SettingsValues userSettings(first);
  const std::int32_t value = static_cast<std::int32_t>(size * 2654435761u);
  userSettings.Write(settings::kHideTipKey, value);
  Check(userSettings.Read("hIDEtIP", value ^ 1) == value);
  Check(userSettings.Content().entries.size() <= first.entries.size() + 1);
  Check(settings::ParseSettingsText(settings::SettingsText(userSettings.Content())) ==
        userSettings.Content());
  return 0;
}
