#include "bench/work_count.h"

#include <algorithm>

#include "bench/run_statistics.h"

namespace bench {

using namespace encoding::literals;

namespace {

// count / expected in hundredths of a percent, cut.
std::uint64_t Hundredths(std::uint64_t count, std::uint64_t expected) {
  return expected > 0 ? count * 10000u / expected : 0u;
}

}  // namespace

FrameWork ExpectedFrameWork(int surfaceWidth, int surfaceHeight) {
  const auto covered = [](int side) {
    return static_cast<std::uint64_t>(std::clamp(side, 0, kQuadSize));
  };
  FrameWork work;
  work.samples = kQuadsPerFrame * covered(surfaceWidth) * covered(surfaceHeight);
  work.primitives = 2u * kQuadsPerFrame;
  return work;
}

float WorkShare(const seams::WorkCount& count, const FrameWork& expected) {
  std::uint64_t share = Hundredths(count.samples, expected.samples);
  if (count.primitives) share = std::min(share, Hundredths(*count.primitives, expected.primitives));
  return static_cast<float>(share) / 100.0f;
}

encoding::Cp1252String ShortWorkNote(std::int32_t runNumber, const seams::WorkCount& count,
                                     const FrameWork& expected) {
  encoding::Cp1252String counted = NumberText(count.samples) + " statt "_cp1252 +
                                   NumberText(expected.samples) + " geschriebene Pixel"_cp1252;
  if (count.primitives && *count.primitives < expected.primitives) {
    counted += " und "_cp1252 + NumberText(*count.primitives) + " statt "_cp1252 +
               NumberText(expected.primitives) + " Dreiecke"_cp1252;
  }
  return "In Lauf "_cp1252 + NumberText(runNumber) + " hat der Treiber nur "_cp1252 +
         DecimalCommaText(WorkShare(count, expected)) +
         " % der Arbeit eines Bildes ausgeführt (ein nach dem Lauf gezähltes Bild ergab "_cp1252 +
         counted +
         "). Der Messwert gilt damit für weniger Arbeit, als die Testszene verlangt, und ist mit "
         "anderen Grafikkarten nicht vergleichbar."_cp1252;
}

std::optional<seams::WorkCount> CountFrameWork(TestScene& scene) {
  seams::GraphicsDevice& device = scene.Device;
  device.ClearSurface(0);
  // The count leaves the clear out: it writes no fragments on most devices, but need not.
  const bool counting = device.BeginWorkCount();
  const bool drawn = DrawFrameQuads(scene);
  std::optional<seams::WorkCount> count = counting ? device.EndWorkCount() : std::nullopt;
  // Ended before presenting: the copy into the window is no work of the scene's. A device
  // lost meanwhile may have counted anything.
  if (PresentSceneFrame(scene) == seams::Presentation::Lost) return std::nullopt;
  if (!drawn) return std::nullopt;  // the pass failed: the device did not drop the quads
  return count;
}

encoding::Cp1252String CheckedWorkNote(TestScene& scene, std::int32_t runNumber,
                                       int surfaceWidth, int surfaceHeight) {
  const std::optional<seams::WorkCount> count = CountFrameWork(scene);
  if (!count) return {};
  const FrameWork expected = ExpectedFrameWork(surfaceWidth, surfaceHeight);
  const bool shortSamples = count->samples < expected.samples;
  const bool shortPrimitives = count->primitives && *count->primitives < expected.primitives;
  return shortSamples || shortPrimitives ? ShortWorkNote(runNumber, *count, expected)
                                         : encoding::Cp1252String();
}

}  // namespace bench
