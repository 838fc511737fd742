#pragma once

// Stand-ins between the OpenGL device and the driver, for the surface tests: the test
// program's own glTexParameteri and glTexSubImage2D take the device's calls before libGL
// does, and pass them on.
namespace driver_stand_in {

// While `nearest` is true, a texture filter set to linear is set to nearest instead: quads
// are sampled with the nearest texel although the pass asks for bilinear filtering, as a
// driver with a wrong filter would draw.
void SampleNearestForLinear(bool nearest);

// How many times texels have been handed to the driver (glTexSubImage2D) since the last
// ResetTexelUploads.
int TexelUploads();
void ResetTexelUploads();

}  // namespace driver_stand_in
