#pragma once

#include <functional>
#include <string>
#include <vector>

#include "seams/graphics_device.h"

namespace fakes {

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
  bool hidden = false;  // what SurfaceHidden reports; onPresent may change it per frame
  std::vector<std::uint32_t> presentedFrame;  // what ReadPresentedFrame gives
  double refreshHz = 0.0;
  std::string compositor;  // what Compositor reports; onPresent may change it
  seams::RendererInfo renderer{"FakeGL", "1.0", "FakeVendor", "fake/gl", 0};

  bool OpenSurface(int window, int x, int y, int width, int height) override {
    log.push_back("surface " + std::to_string(window) + " " + std::to_string(x) + "," +
                  std::to_string(y) + " " + std::to_string(width) + "x" +
                  std::to_string(height));
    return surfaceWorks;
  }
  seams::RendererInfo Renderer() override { return renderer; }
  const seams::GraphicsApiTexts& ApiTexts() const override {
    static constexpr seams::GraphicsApiTexts kTexts{
        "OpenGL",
        "Der Benchmark kann nicht starten, weil keine Zeichenfl\xE4" "che angelegt werden konnte.",
        "Installieren Sie den Treiber."};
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
  }
  void EndQuadPass() override { log.push_back("end"); }
  bool PresentSurface() override {
    log.push_back("present");
    ++presents;
    if (onPresent) onPresent();
    return true;
  }
  bool SurfaceHidden() override { return hidden; }
  std::vector<std::uint32_t> ReadPresentedFrame() override {
    log.push_back("read back");
    return presentedFrame;
  }
  double RefreshRateHz() override { return refreshHz; }
  std::string Compositor() override { return compositor; }
};

}  // namespace fakes
