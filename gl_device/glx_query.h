#pragma once

namespace gl_device {

// What the GLX binding says about the context current on this thread. Kept apart from the
// Qt code, whose names the X11 headers would clash with.

// True when the current context is a GLX context.
bool GlxContextIsCurrent();

// The swap interval in force for the current GLX drawable: 0 = presenting never waits for
// the retrace. -1 when there is no current GLX context or the driver offers no way to ask.
int GlxSwapInterval();

}  // namespace gl_device
