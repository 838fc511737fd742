#include "qt_toolkit/qt_toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

#include "qt_toolkit/close_signal_wait.h"
#include "qt_toolkit/frame_extents.h"
#include "qt_toolkit/program_widgets.h"
#include "qt_toolkit/qt_image.h"
#include "qt_toolkit/qt_text.h"
#include "qt_toolkit/window_placement.h"
#include "qt_toolkit/x11_title.h"

namespace qt_toolkit {

namespace {

// How long an error box may take to appear on the screen before the program ends without it.
constexpr int kErrorShowTimeoutMs = 5000;

}  // namespace

void QtToolkit::PreferPlainEventDispatcher() { setenv("QT_NO_GLIB", "1", 0); }

QtToolkit::QtToolkit() : m_titleEchoes(std::make_unique<TitleEchoFilter>()) {
  QApplication::setWindowIcon(ApplicationIcon());
  QCoreApplication::instance()->installNativeEventFilter(m_titleEchoes.get());
}

QtToolkit::~QtToolkit() {
  while (!m_windows.empty()) CloseWindow(m_windows.begin()->first);
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(m_titleEchoes.get());
  }
}

void QtToolkit::LoadFont(int font, std::string_view face, int points, bool bold) {
  QFont qfont(QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())));
  qfont.setPointSize(points);
  qfont.setWeight(bold ? QFont::Bold : QFont::Normal);
  m_fonts[font] = qfont;
}

void QtToolkit::SetDefaultFont(int font) {
  const auto it = m_fonts.find(font);
  if (it != m_fonts.end()) m_defaultFont = it->second;
}

void QtToolkit::PlaceWindow(QWidget* widget, int width, int height, int owner,
                            FrameExtents frame) {
  const auto ownerIt = m_windows.find(owner);
  qt_toolkit::PlaceWindow(widget, width, height,
                          ownerIt != m_windows.end() ? std::optional(OuterRect(ownerIt->second))
                                                     : std::nullopt,
                          frame);
}

QRect QtToolkit::OuterRect(const WindowRecord& record) const {
  return qt_toolkit::OuterRect(record.widget, record.titled);
}

void QtToolkit::FrameExtentsChanged(int window) {
  const auto it = m_windows.find(window);
  if (it == m_windows.end() || !it->second.titled) return;
  WindowRecord& record = it->second;
  const std::optional<FrameExtents> frame = ReadFrameExtents(record.widget->winId());
  if (!frame || !record.widget->isVisible()) return;  // an answer before mapping
  m_frames.Learn(record.owner != seams::kNoOwner, *frame);
  if (*frame == record.placedBy || record.corrections >= 2 ||
      std::chrono::steady_clock::now() > record.placingUntil) {
    return;  // placed right, or long enough ago that the user may have moved it
  }
  // Placed by a guess (a window manager that tells only once the window is mapped): move it
  // once more, at once, so that the outer rectangle is centred after all.
  record.placedBy = *frame;
  ++record.corrections;
  PlaceWindow(record.widget, record.width, record.height, record.owner, *frame);
}

int QtToolkit::OpenWindow(int window, int width, int height, encoding::Cp1252View title,
                          seams::WindowStyle style, int owner) {
  TellTitles();
  if (window == seams::kToolkitChooses) window = m_nextWindow++;
  if (m_windows.contains(window)) CloseWindow(window);
  Qt::WindowFlags flags;
  if (style == seams::WindowStyle::Popup) {
    flags = Qt::Window | Qt::FramelessWindowHint;
  } else {
    flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
            Qt::WindowCloseButtonHint;
  }
  // An owned window is a dialog of its owner: kept above it and deleted with it.
  const auto ownerIt = m_windows.find(owner);
  QWidget* ownerWidget = ownerIt != m_windows.end() ? ownerIt->second.widget : nullptr;
  flags |= ownerWidget != nullptr ? Qt::Dialog : Qt::Window;
  auto* widget = new ProgramWindow(*this, window, ownerWidget, flags);
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  widget->setWindowTitle(FromCp1252(title));
  widget->setAutoFillBackground(true);
  if (ownerWidget == nullptr) owner = seams::kNoOwner;
  // Fixed size first: the window manager sizes its frame by it (openbox gives a resizable
  // window a thicker bottom edge). The native window must exist before it is asked.
  m_frames.Prepare();
  widget->setFixedSize(width, height);
  const bool titled = style != seams::WindowStyle::Popup;
  const FrameExtents frame =
      titled ? m_frames.Predict(widget->winId(), owner != seams::kNoOwner) : FrameExtents{};
  PlaceWindow(widget, width, height, owner, frame);
  WindowRecord record;
  record.widget = widget;
  record.owner = owner;
  record.width = width;
  record.height = height;
  record.titled = titled;
  record.placedBy = frame;
  record.placingUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  m_windows[window] = record;
  m_currentWindow = window;
  widget->show();
  widget->raise();
  widget->activateWindow();
  if (m_closeSignalled) Queue({seams::EventKind::CloseRequest, window, 0});
  return window;
}

void QtToolkit::CloseWindow(int window) {
  const auto it = m_windows.find(window);
  if (it == m_windows.end()) return;
  // The windows it owns go first, with their events.
  std::vector<int> owned;
  for (const auto& [number, record] : m_windows) {
    if (record.owner == window) owned.push_back(number);
  }
  for (const int number : owned) CloseWindow(number);

  TellTitles();
  ProgramWindow* widget = it->second.widget;
  const int owner = it->second.owner;
  m_windows.erase(it);
  if (const auto ownerIt = m_windows.find(owner); ownerIt != m_windows.end()) {
    ownerIt->second.widget->activateWindow();
  }
  for (auto c = m_controls.begin(); c != m_controls.end();) {
    if (c->second.isNull() || c->second->window() == widget) {
      c = m_controls.erase(c);
    } else {
      ++c;
    }
  }
  std::erase_if(m_events, [window](const seams::Event& e) { return e.window == window; });
  if (m_currentWindow == window) m_currentWindow = seams::kNoOwner;
  delete widget;
}

seams::Size QtToolkit::ClientSize(int window) {
  const QWidget* widget = WindowWidget(window);
  if (widget == nullptr) return {};
  return {widget->width(), widget->height()};
}

seams::Size QtToolkit::WorkArea(int window) {
  const QWidget* widget = WindowWidget(window);
  const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QSize size = screen->availableGeometry().size();
  return {size.width(), size.height()};
}

void QtToolkit::SetWindowTitle(int window, encoding::Cp1252View title) {
  const auto it = m_windows.find(window);
  if (it == m_windows.end()) return;
  WindowRecord& record = it->second;
  // Straight onto the X window where Qt would write the same; the widget is told later
  // (x11_title.h says why).
  const WId native = record.widget->internalWinId();
  if (m_titleWriter.Write(native, title.Bytes())) {
    record.untoldTitle.assign(title.Bytes());
    record.titleUntold = true;
    // Frame extents notices must come through while the window may still be placed again.
    if (record.quietWindow == 0 &&
        (record.corrections >= 2 || std::chrono::steady_clock::now() > record.placingUntil)) {
      // Asked once per run: a window whose mask stays (0) is not asked on every frame.
      record.quietWindow = native;
      record.qtEventMask = m_titleWriter.DropPropertyNotices(native);
    }
    return;
  }
  record.titleUntold = false;
  QWidget* widget = record.widget;
  const QString text = FromCp1252(title);
  // QWidget drops a title equal to the current one; the native window's setTitle passes
  // every call on to the window system, so each call costs the same and is seen there.
  QWindow* handle = widget->windowHandle();
  if (handle != nullptr && widget->windowTitle() == text) {
    handle->setTitle(handle->title());
  } else {
    widget->setWindowTitle(text);
  }
}

// The X window already carries the title; QWidget writes it once more, unchanged.
void QtToolkit::TellTitle(const WindowRecord& record) const {
  if (record.quietWindow != 0) {
    // A native window Qt made anew meanwhile selects its own events already.
    if (record.qtEventMask != 0 && record.widget->internalWinId() == record.quietWindow) {
      m_titleWriter.SelectEvents(record.quietWindow, record.qtEventMask);
    }
    record.quietWindow = 0;
  }
  if (!record.titleUntold) return;
  record.titleUntold = false;
  record.widget->setWindowTitle(FromCp1252(encoding::Cp1252View::FromBytes(record.untoldTitle)));
}

void QtToolkit::TellTitles() {
  for (auto& [number, record] : m_windows) TellTitle(record);
}

void QtToolkit::AddShortcut(int window, seams::Key key, int number) {
  QWidget* widget = WindowWidget(window);
  if (widget == nullptr) return;
  auto add = [&](Qt::Key qtKey) {
    auto* shortcut = new QShortcut(QKeySequence(qtKey), widget);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, widget,
                     [this, window, number] {
                       Queue({seams::EventKind::Shortcut, window, number});
                     });
  };
  if (key == seams::Key::Return) {
    add(Qt::Key_Return);
    add(Qt::Key_Enter);  // the keypad's Enter counts as Return
  } else {
    add(Qt::Key_Escape);
  }
}

void QtToolkit::AddTimer(int window, int timer, int periodMs) {
  QWidget* widget = WindowWidget(window);
  if (widget == nullptr) return;
  auto* qtimer = new QTimer(widget);
  qtimer->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
  QObject::connect(qtimer, &QTimer::timeout, widget,
                   [this, window, timer] { Queue({seams::EventKind::Timer, window, timer}); });
  qtimer->start(periodMs);
}

int QtToolkit::DecodeImage(int image, std::string_view asset) {
  std::optional<QImage> decoded = DecodeAssetImage(asset);
  if (!decoded) return -1;
  if (image == seams::kToolkitChooses) image = m_nextImage++;
  m_images[image] = std::move(*decoded);
  return image;
}

seams::Size QtToolkit::ImageSize(int image) {
  const auto it = m_images.find(image);
  if (it == m_images.end()) return {};
  return {it->second.width(), it->second.height()};
}

void QtToolkit::ReleaseImage(int image) { m_images.erase(image); }
void QtToolkit::Queue(const seams::Event& event) { m_events.push_back(event); }

seams::Event QtToolkit::WaitEvent() {
  TellTitles();
  if (m_events.empty() && CloseSignalPending()) TakeCloseSignal();
  const CloseSignalWait wakesOnSignals(*this);
  while (m_events.empty()) {
    // May return without anything queued for us (a repaint, an expose): wait again.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const seams::Event event = m_events.front();
  m_events.pop_front();
  return event;
}

seams::Event QtToolkit::PollEvent() {
  if (m_events.empty()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (m_events.empty() && CloseSignalPending()) TakeCloseSignal();
  if (m_events.empty()) return {};
  const seams::Event event = m_events.front();
  m_events.pop_front();
  return event;
}

void QtToolkit::ShowError(encoding::Cp1252View title, encoding::Cp1252View text) {
  QMessageBox box(QMessageBox::Critical, FromCp1252(title), FromCp1252(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  // A box the window system never shows (a window manager that does not map it) would wait
  // for a user who cannot see it: it is waited for only once it is on the screen. A close
  // signal closes it, or keeps it from being waited for.
  QElapsedTimer waited;
  waited.start();
  const auto shown = [&box] {
    return box.windowHandle() != nullptr && box.windowHandle()->isExposed();
  };
  m_errorBox = &box;
  if (CloseSignalPending()) TakeCloseSignal();
  const CloseSignalWait closesOnSignals(*this);
  while (!shown() && waited.elapsed() < kErrorShowTimeoutMs && !m_closeSignalled) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!shown()) QThread::msleep(10);
  }
  if (shown() && !m_closeSignalled) box.exec();
  m_errorBox = nullptr;
}

QWidget* QtToolkit::WindowWidget(int window) const {
  const auto it = m_windows.find(window);
  if (it == m_windows.end()) return nullptr;
  TellTitle(it->second);
  return it->second.widget;
}

QWidget* QtToolkit::ControlWidget(int control) const {
  const auto it = m_controls.find(control);
  return it != m_controls.end() ? it->second.data() : nullptr;
}

}  // namespace qt_toolkit
