#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "qt_toolkit/frame_extents.h"
#include "qt_toolkit/x11_title.h"
#include "seams/toolkit.h"

class QMessageBox;
class QSocketNotifier;

namespace qt_toolkit {

class ProgramWindow;
class TitleEchoFilter;

// The toolkit on Qt 6 Widgets. Qt's handlers only queue events; the program's own loops
// take them one at a time through WaitEvent and PollEvent.
class QtToolkit final : public seams::Toolkit {
 public:
  QtToolkit();  // needs a QApplication

  // Before the QApplication exists: Qt's own event dispatcher instead of GLib's, unless
  // QT_NO_GLIB is set already. The run loop polls once per frame, and GLib's main loop
  // costs twice as much there for nothing the program uses.
  static void PreferPlainEventDispatcher();
  ~QtToolkit() override;

  void LoadFont(int font, std::string_view face, int points, bool bold) override;
  void SetDefaultFont(int font) override;
  int OpenWindow(int window, int width, int height, encoding::Cp1252View title,
                 seams::WindowStyle style, int owner) override;
  void CloseWindow(int window) override;
  seams::Size ClientSize(int window) override;
  seams::Size WorkArea(int window) override;
  void SetWindowTitle(int window, encoding::Cp1252View title) override;
  void AddShortcut(int window, seams::Key key, int number) override;
  void AddTimer(int window, int timer, int periodMs) override;
  int DecodeImage(int image, std::string_view asset) override;
  seams::Size ImageSize(int image) override;
  void ReleaseImage(int image) override;
  int AddImage(int x, int y, int width, int height, int image) override;
  int AddText(int x, int y, int width, int height, encoding::Cp1252View text,
              seams::TextAlign align) override;
  int AddCheckBox(int x, int y, int width, int height, encoding::Cp1252View text) override;
  int AddButton(int x, int y, int width, int height, encoding::Cp1252View text,
                bool isDefault) override;
  int AddTextBox(int x, int y, int width, int height) override;
  int AddWrappedTextBox(int x, int y, int width, int height) override;
  int WrappedTextBoxHeight(encoding::Cp1252View text, int width) override;
  void SetControlFont(int control, int font) override;
  void SetControlText(int control, encoding::Cp1252View text) override;
  void SetFocus(int control) override;
  int FocusedControl() override;
  bool IsChecked(int control) override;
  seams::Event WaitEvent() override;
  seams::Event PollEvent() override;
  void ShowError(encoding::Cp1252View title, encoding::Cp1252View text) override;

  // For the rooms above the toolkit (the OpenGL surface) and tests: the widget of a window,
  // or nullptr. Its windowTitle() is the last title set: a title written straight onto the
  // X window is told to the widget first (x11_title.h).
  QWidget* WindowWidget(int window) const;
  QWidget* ControlWidget(int control) const;

  void Queue(const seams::Event& event);

  // From now on a close signal (SIGTERM and the like) is the user's request to close the
  // program: a close request is queued, and again for every window opened afterwards, so
  // that the first loop that acts on close requests ends (the splash window's does not); an
  // error box open then is closed. `caught` tells, without a system call, whether a signal
  // has come: asked by every poll that finds nothing else. `fd` (a non-blocking pipe the
  // signal handler writes into) wakes the waits. Nothing is watched for -1 or nullptr.
  void WatchCloseSignals(int fd, bool (*caught)());

  // The window manager has set or changed the window's frame extents.
  void FrameExtentsChanged(int window);

 private:
  struct WindowRecord {
    ProgramWindow* widget = nullptr;  // owned; deleted by CloseWindow or with its owner
    int owner = seams::kNoOwner;
    // Placement: the client size asked for, and the frame extents (device pixels) the
    // window was placed by. Until `placingUntil`, the window is placed again (at most
    // twice) when the window manager reports other extents.
    int width = 0;
    int height = 0;
    bool titled = false;
    FrameExtents placedBy;
    std::chrono::steady_clock::time_point placingUntil;
    int corrections = 0;
    // A title written straight onto the X window (its code page 1252 bytes), which the
    // widget has not been told yet.
    // Mutable: TellTitle, which tells it, runs from const lookups (x11_title.h).
    mutable std::string untoldTitle;
    mutable bool titleUntold = false;
    // While titles are written straight and placement is over, the native window
    // `quietWindow` selects Qt's `qtEventMask` (0: left as it was) without property
    // notices; TellTitle selects it again.
    mutable WId quietWindow = 0;
    mutable std::uint32_t qtEventMask = 0;
  };

  int AddControl(QWidget* widget, int x, int y, int width, int height);
  // PlaceWindow and OuterRect of window_placement.h, for a window of the registry.
  void PlaceWindow(QWidget* widget, int width, int height, int owner, FrameExtents frame);
  QRect OuterRect(const WindowRecord& record) const;  // in the window's units
  void TellTitle(const WindowRecord& record) const;
  void TellTitles();
  // Queues the close request of a signal that has come, once; empties the pipe.
  void TakeCloseSignal();
  bool CloseSignalPending() const {
    return m_closeSignalCaught != nullptr && !m_closeSignalled && m_closeSignalCaught();
  }
  // Watches the pipe while it exists: for the waits.
  class CloseSignalWait;

  std::map<int, WindowRecord> m_windows;
  std::map<int, QPointer<QWidget>> m_controls;
  std::map<int, QImage> m_images;
  std::map<int, QFont> m_fonts;
  std::deque<seams::Event> m_events;
  FrameExtentsGuide m_frames;
  X11TitleWriter m_titleWriter;
  std::unique_ptr<TitleEchoFilter> m_titleEchoes;
  // Close signals: the pipe is watched only while the toolkit waits (a notifier of its
  // own), so that a run's poll does not watch one more descriptor.
  int m_closeSignalFd = -1;
  QSocketNotifier* m_closeSignalNotifier = nullptr;  // while a wait watches the pipe
  bool (*m_closeSignalCaught)() = nullptr;
  bool m_closeSignalled = false;      // a close request was queued for a signal
  QMessageBox* m_errorBox = nullptr;  // while ShowError shows one
  QFont m_defaultFont;
  int m_currentWindow = seams::kNoOwner;  // the window controls go into
  int m_nextWindow = 1000;
  int m_nextControl = 100;
  int m_nextImage = 1000;
};

}  // namespace qt_toolkit
