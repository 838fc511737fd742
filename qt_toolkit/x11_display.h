#pragma once

#include <cstdint>
#include <string>

#include <QAbstractNativeEventFilter>

// Questions to the X server about the display around the benchmark window. Each answers
// "nothing" (empty, 0, false) when the program does not run on X11.
namespace qt_toolkit {

// The compositing manager of the default screen (the owner of _NET_WM_CM_S<screen>): its
// window's _NET_WM_NAME, WM_NAME or WM_CLASS, a generic name where it has none; empty when
// no compositing manager runs. Code page 1252 (characters outside it become "?").
std::string CompositingManagerName();

// Asks a compositing manager to leave `topLevel` alone (_NET_WM_BYPASS_COMPOSITOR = 1).
void RequestCompositorBypass(std::uintptr_t topLevel);

// Frames per second of the RandR output whose CRTC holds the root point (x, y); 0 when no
// CRTC holds it or the server reports no mode there.
double RefreshRateAt(int x, int y);

// Learns of compositing managers that start on the default screen (take _NET_WM_CM_S<screen>)
// while it exists, from the X server's notice of the new owner (XFixes): nothing is asked
// on the way, so a run's frames cost nothing more. Inert without X11 or XFixes.
class CompositorWatch final : public QAbstractNativeEventFilter {
 public:
  CompositorWatch();
  ~CompositorWatch() override;
  CompositorWatch(const CompositorWatch&) = delete;
  CompositorWatch& operator=(const CompositorWatch&) = delete;

  // The name of the last compositing manager that started since the previous call (or the
  // watch's start), code page 1252 like CompositingManagerName; empty when none did.
  std::string TakeStarted();
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::uint32_t m_selection = 0;  // the atom _NET_WM_CM_S<screen>
  std::uint8_t m_notifyType = 0;  // the event type of XFixes' selection notice; 0: none comes
  bool m_installed = false;
  std::string m_started;
};

// True when the X server is XWayland.
bool IsXWayland();

// Follows whether one X window is fully covered (VisibilityNotify, FullyObscured: other
// windows over it, or all of it outside the screen). Inert where there is no X connection.
class VisibilityWatch final : public QAbstractNativeEventFilter {
 public:
  explicit VisibilityWatch(std::uintptr_t window);
  ~VisibilityWatch() override;
  VisibilityWatch(const VisibilityWatch&) = delete;
  VisibilityWatch& operator=(const VisibilityWatch&) = delete;

  bool Obscured() const { return m_obscured; }
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::uint32_t m_window = 0;
  bool m_installed = false;
  bool m_obscured = false;
};

}  // namespace qt_toolkit
