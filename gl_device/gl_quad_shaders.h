#pragma once

// The two shader programs that stand for the texture stage of the quad pass. Only for
// gl_device/ sources that include the GL headers first.

namespace gl_device {

// Generic attribute slots of the quad's vertex records (bound before linking).
inline constexpr unsigned kPositionSlot = 0;  // x, y in pixels (y downwards), z, w
inline constexpr unsigned kColourSlot = 1;    // the 0xAARRGGBB word as four normalised bytes
inline constexpr unsigned kTexCoordSlot = 2;  // u, v

struct QuadShaders {
  unsigned modulate = 0;  // texture colour and alpha times vertex colour and alpha
  unsigned replace = 0;   // texture colour and alpha alone
};

// Compiles and links both programs for a surface of width x height pixels: a vertex at pixel
// (x, y) lands on that point of the surface, so corners on pixel edges cover whole pixels.
// Both sample texture unit 0. Needs a current context of OpenGL 2.0 or later; false (and
// nothing left behind) when a program cannot be made.
bool CreateQuadShaders(int width, int height, QuadShaders& shaders);

}  // namespace gl_device
