#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "seams/graphics_device.h"

namespace fakes {

using namespace encoding::literals;

// A graphics device that logs every call and keeps textures in memory.
class FakeDevice final : public seams::GraphicsDevice {
 public:
  std::vector<std::string> log;
  bool surfaceWorks = true;
  bool textureWorks = true;
  bool passWorks = true;
  std::function<void()> onPresent;  // e.g. advances a scripted clock
  std::vector<std::uint32_t> texels;
  int presents = 0;
  bool hidden = false;  // presentations answer Hidden; onPresent may change it per frame
  // From the presentation that finds it set on (onPresent may set it), every presentation
  // answers Lost, as a device that went for good.
  bool lost = false;
  std::vector<std::uint32_t> presentedFrame;  // what ReadPresentedFrame gives
  double refreshHz = 0.0;
  std::string compositor;  // what Compositor reports; onPresent may change it
  // What CompositorStartedMeanwhile reports once (then empty); onPresent may set it.
  std::string compositorStarted;
  seams::RendererInfo renderer{"FakeGL", "1.0", "FakeVendor", "fake/gl", 0};
  // Counting as a driver would: every quad drawn between BeginWorkCount and EndWorkCount
  // adds its pixels on the surface and two triangles. `keepOneDrawIn` = n carries out only
  // every n-th draw, as a driver that drops the others.
  bool canCount = true;
  bool countsPrimitives = true;
  int keepOneDrawIn = 1;

  bool OpenSurface(int window, int x, int y, int width, int height) override {
    log.push_back("surface " + std::to_string(window) + " " + std::to_string(x) + "," +
                  std::to_string(y) + " " + std::to_string(width) + "x" +
                  std::to_string(height));
    m_surfaceWidth = width;
    m_surfaceHeight = height;
    return surfaceWorks;
  }
  seams::RendererInfo Renderer() override { return renderer; }
  const seams::GraphicsApiTexts& ApiTexts() const override {
    static constexpr seams::GraphicsApiTexts kTexts{
        "OpenGL",
        "Der Benchmark kann nicht starten, weil keine Zeichenfläche angelegt werden konnte."_cp1252,
        "Installieren Sie den Treiber."_cp1252,
        "Das Gerät ging verloren; der Benchmark endet."_cp1252,
        "Schalten Sie die vertikale Synchronisation ab."_cp1252};
    return kTexts;
  }
  bool CreateTexture(int texture, int width, int height) override {
    log.push_back("texture " + std::to_string(texture) + " " + std::to_string(width) + "x" +
                  std::to_string(height));
    if (!textureWorks) return false;
    texels.assign(static_cast<std::size_t>(width) * height, 0u);
    return true;
  }
  std::span<std::uint32_t> LockTexture(int) override { return texels; }
  void UnlockTexture(int texture) override { log.push_back("unlock " + std::to_string(texture)); }
  void ClearSurface(std::uint32_t colour) override {
    log.push_back("clear " + std::to_string(colour));
  }
  bool BeginQuadPass(bool bilinear) override {
    log.push_back(std::string("begin ") + (bilinear ? "bilinear" : "point"));
    return passWorks;
  }
  void DrawQuad(int texture, int x, int y, int width, int height,
                std::uint8_t opacity) override {
    log.push_back("quad " + std::to_string(texture) + " " + std::to_string(x) + "," +
                  std::to_string(y) + " " + std::to_string(width) + "x" +
                  std::to_string(height) + " " + std::to_string(opacity));
    if (m_counting && m_draws++ % keepOneDrawIn == 0) {
      const auto covered = [](int from, int side, int surface) {
        const int pixels = std::min(from + side, surface) - std::max(from, 0);
        return static_cast<std::uint64_t>(std::max(0, pixels));
      };
      m_count.samples += covered(x, width, m_surfaceWidth) * covered(y, height, m_surfaceHeight);
      if (m_count.primitives) *m_count.primitives += 2;
    }
  }
  void EndQuadPass() override { log.push_back("end"); }
  seams::Presentation PresentSurface() override {
    log.push_back("present");
    ++presents;
    if (onPresent) onPresent();
    if (lost) return seams::Presentation::Lost;
    return hidden ? seams::Presentation::Hidden : seams::Presentation::Shown;
  }
  std::vector<std::uint32_t> ReadPresentedFrame() override {
    log.push_back("read back");
    return presentedFrame;
  }
  double RefreshRateHz() override { return refreshHz; }
  std::string Compositor() override { return compositor; }
  std::string CompositorStartedMeanwhile() override { return std::exchange(compositorStarted, {}); }
  bool BeginWorkCount() override {
    log.push_back("count begin");
    if (!canCount) return false;
    m_counting = true;
    m_count = {};
    if (countsPrimitives) m_count.primitives = 0;
    return true;
  }
  std::optional<seams::WorkCount> EndWorkCount() override {
    log.push_back("count end");
    if (!m_counting) return std::nullopt;
    m_counting = false;
    return m_count;
  }

 private:
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  bool m_counting = false;
  int m_draws = 0;
  seams::WorkCount m_count;
};

}  // namespace fakes
