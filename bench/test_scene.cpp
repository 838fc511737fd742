#include "bench/test_scene.h"

#include "bench/object_numbers.h"

namespace bench {

std::uint32_t NoiseSource::NoiseRandom(std::uint32_t max) {
  const std::uint64_t r = m_engine();
  return static_cast<std::uint32_t>((r * (static_cast<std::uint64_t>(max) + 1)) >> 32);
}

bool BuildTestScene(TestScene& scene, NoiseSource& noise) {
  scene.QuadFiltering = true;
  if (!scene.Device.CreateTexture(kNoiseTexture, kNoiseTextureSize, kNoiseTextureSize)) {
    return false;
  }
  const std::span<std::uint32_t> texels = scene.Device.LockTexture(kNoiseTexture);
  if (texels.size() != static_cast<std::size_t>(kNoiseTextureSize) * kNoiseTextureSize) {
    return false;
  }
  // Texel (x, y) takes random number 1024 * y + x.
  for (std::uint32_t& texel : texels) texel = NoiseTexel(noise.NoiseRandom(0xFFFFFFu));
  scene.Device.UnlockTexture(kNoiseTexture);
  scene.Built = true;
  return true;
}

seams::Presentation DrawTestFrame(TestScene& scene) {
  scene.Device.ClearSurface(0);
  DrawFrameQuads(scene);
  return PresentSceneFrame(scene);
}

seams::Presentation PresentSceneFrame(TestScene& scene) {
  const seams::Presentation presentation = scene.Device.PresentSurface();
  if (presentation == seams::Presentation::Lost) scene.DeviceLost = true;
  return presentation;
}

bool DrawFrameQuads(TestScene& scene) {
  seams::GraphicsDevice& device = scene.Device;
  if (!scene.Built || !device.BeginQuadPass(scene.QuadFiltering)) return false;
  for (int i = 0; i < kQuadsPerFrame; ++i) {
    device.DrawQuad(kNoiseTexture, 0, 0, kQuadSize, kQuadSize, 255);
  }
  device.EndQuadPass();
  return true;
}

}  // namespace bench
