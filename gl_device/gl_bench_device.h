#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "encoding/cp1252_text.h"
#include "seams/graphics_device.h"
#include "gl_device/gl_quad_shaders.h"

class QOpenGLContext;

namespace qt_toolkit {
class QtToolkit;
class VisibilityWatch;
class CompositorWatch;
}  // namespace qt_toolkit

namespace gl_device {

class SurfaceWindow;

// The drawing surface on OpenGL: a child window with its own context fills the client
// area; an offscreen framebuffer of the surface's size is the back buffer, and presenting
// copies it into the window and swaps without waiting for the retrace. Textures keep a CPU
// copy, so a lost context is rebuilt with their content; one that cannot be rebuilt leaves
// the device lost, and every presentation says so.
class GlBenchDevice final : public seams::GraphicsDevice {
 public:
  explicit GlBenchDevice(qt_toolkit::QtToolkit& toolkit);
  ~GlBenchDevice() override;

  bool OpenSurface(int window, int x, int y, int width, int height) override;
  seams::RendererInfo Renderer() override;
  const seams::GraphicsApiTexts& ApiTexts() const override;
  bool CreateTexture(int texture, int width, int height) override;
  std::span<std::uint32_t> LockTexture(int texture) override;
  void UnlockTexture(int texture) override;
  void ClearSurface(std::uint32_t colour) override;
  bool BeginQuadPass(bool bilinear) override;
  void DrawQuad(int texture, int x, int y, int width, int height,
                std::uint8_t opacity) override;
  void EndQuadPass() override;
  seams::Presentation PresentSurface() override;
  bool BeginWorkCount() override;
  std::optional<seams::WorkCount> EndWorkCount() override;
  std::vector<std::uint32_t> ReadPresentedFrame() override;
  double RefreshRateHz() override;
  std::string Compositor() override;
  std::string CompositorStartedMeanwhile() override;

  // Shows the last finished frame again (expose, uncover, restore); not a frame.
  void Represent();

  // For tests: the back buffer as 0xAARRGGBB words, row by row from the top.
  std::vector<std::uint32_t> ReadBackBuffer();
  // How long the surface waits for its window to appear before it gives up (ms).
  static constexpr int kExposeTimeoutMs = 5000;
  // After a reset is seen: how long and how often the status is asked again (ms).
  static constexpr int kResetWaitMs = 32;
  static constexpr int kResetPollMs = 1;
  // The native window the surface presents into (for tests that grab the screen).
  WId SurfaceWindowId() const;

 private:
  struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;  // the kept copy, 0xAARRGGBB
    unsigned glName = 0;
  };
  struct QuadVertex {  // 28 bytes, drawn from client memory as generic attributes
    float x, y, z, w;
    std::uint32_t colour;  // 0xAARRGGBB
    float u, v;
  };

  bool CreateContext();
  bool CreateTargets();
  bool AllocateTexture(Texture& texture);
  void UploadTexture(Texture& texture);
  void PreparePipeline(int texture);
  void ApplyDefaultState();
  unsigned ResetStatus();
  bool HandleReset();
  bool Recover();
  void MarkLost();
  void ReleaseGl();

  qt_toolkit::QtToolkit& m_toolkit;
  std::unique_ptr<QOpenGLContext> m_context;
  // The driver's answer to "was the context reset?" (glGetGraphicsResetStatus, 0 = no
  // reset); null when the context cannot tell.
  unsigned (*m_driverResetQuery)() = nullptr;
  // The container is a child of the benchmark window and owns the surface window; both go
  // with that window if it is closed first.
  QPointer<QWindow> m_window;
  QPointer<QWidget> m_container;
  int m_width = 0;
  int m_height = 0;
  unsigned m_framebuffer = 0;
  unsigned m_colourBuffer = 0;
  std::map<int, Texture> m_textures;
  unsigned m_boundTexture = 0;  // the texture the filter settings of a pass go to
  QuadShaders m_shaders;        // the texture stage: modulate in a pass, replace outside
  QuadVertex m_vertices[4]{};
  bool m_open = false;
  bool m_usable = false;  // false once the context was lost and could not be made again
  bool m_lost = false;    // a reset was seen and the context is not made again yet
  // The queries counting one frame's samples and triangles between BeginWorkCount and
  // EndWorkCount; 0 when none runs (primitives also where the context cannot count them).
  unsigned m_samplesQuery = 0;
  unsigned m_primitivesQuery = 0;
  // Whether other windows cover the surface.
  std::unique_ptr<qt_toolkit::VisibilityWatch> m_visibility;
  // Compositing managers that start while the surface is open.
  std::unique_ptr<qt_toolkit::CompositorWatch> m_compositors;
};

}  // namespace gl_device
