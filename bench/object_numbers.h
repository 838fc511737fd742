#pragma once

// The numbers by which the benchmark names what it asks of the graphics device and the
// toolkit; the program chooses them itself.
namespace bench {

// Textures: NoiseTexture, built once before the first run and drawn by every frame.
inline constexpr int kNoiseTexture = 1;

// Shortcuts: Escape on the benchmark window, registered by the program flow; it stops a run.
inline constexpr int kEscapeShortcut = 1;

}  // namespace bench
