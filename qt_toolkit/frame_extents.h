#pragma once

#include <QByteArray>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <optional>

namespace qt_toolkit {

// Border widths the window manager puts around a client area, in device pixels.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

// The window's _NET_FRAME_EXTENTS as the window manager last set it; nullopt while unset
// and without X11.
std::optional<FrameExtents> ReadFrameExtents(WId window);

// What an event Qt hands to a native event filter or QWidget::nativeEvent means to the
// program's windows.
enum class NativeEvent {
  Other,
  FrameExtentsChange,  // the window manager set the window's _NET_FRAME_EXTENTS
  TitleEcho,           // a title property was written (by the program or the window
                       // manager); nobody needs these (x11_title.h)
};
NativeEvent ClassifyNativeEvent(const QByteArray& eventType, const void* message);

// What the frames of this window manager will be, for placing a titled window by its outer
// rectangle before it is mapped.
//
// Window managers differ: openbox, xfwm4, metacity and icewm answer
// _NET_REQUEST_FRAME_EXTENTS for an unmapped window within milliseconds; KWin does not
// support the request; fluxbox lists it but answers only once the window is mapped. So the
// guide asks only where the request is supported, learns once from a never-mapped probe
// window whether answers come before mapping at all, and otherwise predicts from the frames
// of windows already mapped: the program's own, else another program's. Nothing waits where
// no answer will come.
class FrameExtentsGuide {
 public:
  FrameExtentsGuide() = default;
  FrameExtentsGuide(const FrameExtentsGuide&) = delete;
  FrameExtentsGuide& operator=(const FrameExtentsGuide&) = delete;
  ~FrameExtentsGuide();

  // Sends the probe's request, so that whether the window manager answers is known by the
  // time the first titled window opens. Cheap after the first call; call it early.
  void Prepare();

  // The extents to place `window` by: a titled, fixed-size native window that is not
  // mapped yet, `owned` when it is a dialog of another window. Those of a mapped window of
  // the same kind when there is one; otherwise the window manager's answer where answers
  // can be expected (at most kAnswerWait; milliseconds on a window manager that answers);
  // otherwise the best guess, which the caller corrects once the window is mapped.
  FrameExtents Predict(WId window, bool owned);

  // A mapped window of that kind carries these extents.
  void Learn(bool owned, const FrameExtents& extents);

  static constexpr std::chrono::milliseconds kAnswerWait{100};

 private:
  enum class Answers { Unknown, BeforeMapping, OnlyAfterMapping };

  FrameExtents Guess(bool owned) const;
  bool ProbeAnswered();
  void DropProbe();

  bool m_prepared = false;
  bool m_requestSupported = false;
  Answers m_answers = Answers::Unknown;
  std::uint32_t m_probe = 0;  // X window id; 0 when none
  std::chrono::steady_clock::time_point m_probeSent;
  std::optional<FrameExtents> m_probeExtents;
  std::optional<FrameExtents> m_mapped[2];  // by kind: [0] top-level, [1] owned dialog
};

}  // namespace qt_toolkit
