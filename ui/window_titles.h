#pragma once

#include "encoding/cp1252_text.h"

namespace ui {

using namespace encoding::literals;

// The title of every window and of every error box; during a run the benchmark window shows
// it with the run's progress after it.
inline constexpr encoding::Cp1252View kWindowTitle = "Grafikkarten-Benchmark | Tessolar"_cp1252;

}  // namespace ui
