#pragma once

#include <string_view>

namespace ui {

// The title of every window; during a run the benchmark window shows it with the run's
// progress after it.
inline constexpr std::string_view kWindowTitle = "Grafikkarten-Benchmark | Tessolar";

}  // namespace ui
