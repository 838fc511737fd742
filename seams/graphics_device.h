#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/cp1252_text.h"

namespace seams {

// What the driver tells of itself, in UTF-8 (a device whose driver answers in another
// encoding converts it).
struct RendererInfo {
  std::string renderer;   // what draws, as the driver names it: a card, or a software renderer
  std::string version;    // the graphics interface's version, with the driver's own
  std::string vendor;         // who made the driver
  std::string windowSystem;   // "<window system>/<binding>": the window system and the
                              // graphics interface's binding to it
  int swapInterval = -1;      // retraces waited per presentation as in force; -1 unknown
  // The renderer draws on the processor, not on a graphics card; each device knows the
  // names its system gives its software renderers.
  bool softwareRenderer = false;
};

// How the program names a device's graphics interface to its user.
struct GraphicsApiTexts {
  std::string_view api;  // ASCII; begins the renderer line: the interface's name
  encoding::Cp1252View noSurface;  // the whole message when no surface can be made and shown
  // The advice when a software renderer draws: how to measure the card instead.
  encoding::Cp1252View measureCard;
  // The whole message when the device went and could not be made again.
  encoding::Cp1252View deviceLost;
  // One sentence: how the user switches off vertical synchronisation that the driver forces.
  encoding::Cp1252View vsyncAdvice;
};

// What became of a frame at PresentSurface.
enum class Presentation {
  Shown,   // on its way to the screen
  Hidden,  // no window on the screen to show it in (minimised, on another desktop, unmapped,
           // covered); its work was done all the same
  Lost,    // the device (or context) went and could not be made again, or there is no
           // surface: nothing more can be drawn, now or later
};

// What a device counted itself while the draws of one frame ran.
struct WorkCount {
  std::uint64_t samples = 0;  // pixels written by the draws (samples that passed), all quads
  // Triangles the draws produced; empty where the device does not count them.
  std::optional<std::uint64_t> primitives;
};

// The accelerated drawing seam. The test scene and the run loop drive it; each program links
// its platform's device (gl_device/, d3d_device/), unit tests a fake that logs the calls.
class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;

  // Attaches a surface to the client area of `window` at (x, y) with width x height pixels.
  // Its back buffer keeps its content after presenting; the window shows the last presented
  // frame again whenever it is uncovered or restored. False when no surface can be made or
  // it does not appear on the screen within a few seconds (no frame would be seen).
  virtual bool OpenSurface(int window, int x, int y, int width, int height) = 0;
  virtual RendererInfo Renderer() = 0;
  // Answers before and without a surface.
  virtual const GraphicsApiTexts& ApiTexts() const = 0;

  // A texture of 32-bit texels, alpha in bits 24-31, red 16-23, green 8-15, blue 0-7,
  // all 0 after creation. False when the device cannot make it.
  virtual bool CreateTexture(int texture, int width, int height) = 0;
  // The texels, row by row from the top, for writing; empty when the texture does not exist.
  virtual std::span<std::uint32_t> LockTexture(int texture) = 0;
  // Hands the written texels to the device.
  virtual void UnlockTexture(int texture) = 0;

  // Fills the whole back buffer; colour is 0x00BBGGRR (red in the low byte).
  virtual void ClearSurface(std::uint32_t colour) = 0;
  // Alpha blending (source alpha, one minus source alpha), texture x vertex colour,
  // bilinear or point sampling. False when quads cannot be drawn this frame.
  virtual bool BeginQuadPass(bool bilinear) = 0;
  // Draws `texture` stretched over pixels x..x+width-1, y..y+height-1 (y downwards);
  // opacity 0..255 is the alpha of the vertex colour.
  virtual void DrawQuad(int texture, int x, int y, int width, int height,
                        std::uint8_t opacity) = 0;
  // Back to the default state: texture colour alone, point sampling.
  virtual void EndQuadPass() = 0;
  // Shows the back buffer without waiting for the display's retrace. A device lost for a
  // moment is waited for and made again first; one that cannot be made again answers Lost
  // from then on, and so does a device without a surface.
  virtual Presentation PresentSurface() = 0;

  // Counting the work of one frame, asked after a run and never inside its timed frames:
  // what the draws issued between the two calls did, as the device counts it. Begin is
  // false when the device cannot count (then there is nothing to end, and that is no
  // failure); End stops the count, waits for it, and is empty when it could not be had.
  virtual bool BeginWorkCount() = 0;
  virtual std::optional<WorkCount> EndWorkCount() = 0;

  // Asked after a run, outside its timed frames:
  // The last frame drawn, as 0xAARRGGBB words row by row from the top, width x height of
  // the surface; empty when it cannot be read.
  virtual std::vector<std::uint32_t> ReadPresentedFrame() = 0;
  // Frames per second of the output showing the surface; 0 when unknown.
  virtual double RefreshRateHz() = 0;
  // The name of the compositing manager running on the display; empty when there is none.
  virtual std::string Compositor() = 0;
  // The name of the last compositing manager that started on the display since the previous
  // call (or since the surface opened), whether it still runs or not; empty when none did or
  // the display does not tell. Learnt from the display's notices, never asked per frame.
  virtual std::string CompositorStartedMeanwhile() { return {}; }
};

}  // namespace seams
