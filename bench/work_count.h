#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "encoding/cp1252_text.h"
#include "seams/graphics_device.h"
#include "bench/test_scene.h"

namespace bench {

// Proof that a frame's work is done. The picture check cannot give it: every texel is
// opaque, so one quad of the 100 already leaves the scene's picture. The device counts
// instead what the draws of one more frame wrote, and the count is compared exactly with
// what the scene asks for.

// What one frame of the scene must write on a width x height surface: each of the 100
// quads covers 512 x 512 pixels from (0, 0), clipped to the surface, as two triangles.
struct FrameWork {
  std::uint64_t samples = 0;
  std::uint64_t primitives = 0;
};
FrameWork ExpectedFrameWork(int surfaceWidth, int surfaceHeight);

// The share of the expected work that `count` shows, in percent, cut (not rounded) to two
// decimals so that work short by a single pixel never reads as 100 %: the smaller share of
// samples and, where counted, triangles. Above 100 where the count is larger.
float WorkShare(const seams::WorkCount& count, const FrameWork& expected);

// "In Lauf N hat der Treiber nur x % der Arbeit eines Bildes ausgeführt ..." with the
// counts; one line of complete sentences, like the other notes.
encoding::Cp1252String ShortWorkNote(std::int32_t runNumber, const seams::WorkCount& count,
                          const FrameWork& expected);

// One more frame of the scene with the same calls in the same order as a timed one (clear,
// quad pass, present), its draws counted by the device. Empty when the device cannot
// count, the quad pass could not begin or the device was lost (then the scene's DeviceLost
// says so). Never call it inside a run's timed frames.
std::optional<seams::WorkCount> CountFrameWork(TestScene& scene);

// The note for a frame that did less work than the scene asks for on a width x height
// surface, or empty when the count is whole or cannot be had. Draws and presents one more
// frame: call it after reading back the run's own last frame.
encoding::Cp1252String CheckedWorkNote(TestScene& scene, std::int32_t runNumber,
                                       int surfaceWidth, int surfaceHeight);

}  // namespace bench
