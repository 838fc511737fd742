#include "qt_toolkit/qt_toolkit.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include "images/embedded_assets.h"
#include "images/png_image.h"
#include "qt_toolkit/frame_extents.h"
#include "qt_toolkit/qt_text.h"
#include "qt_toolkit/x11_title.h"

namespace qt_toolkit {

// A top-level window of the program. A close request never closes it: it becomes an event.
class ProgramWindow final : public QWidget {
 public:
  ProgramWindow(QtToolkit& toolkit, int number, QWidget* owner, Qt::WindowFlags flags)
      : QWidget(owner, flags), m_toolkit(toolkit), m_number(number) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    m_toolkit.Queue({seams::EventKind::CloseRequest, m_number, 0});
  }

  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override {
    if (ClassifyNativeEvent(eventType, message) == qt_toolkit::NativeEvent::FrameExtentsChange) {
      m_toolkit.FrameExtentsChanged(m_number);
    }
    return QWidget::nativeEvent(eventType, message, result);
  }

 private:
  QtToolkit& m_toolkit;
  int m_number;
};

// Drops the notices of title writes before Qt dispatches them: the run loop's own writes
// come back as two per frame, and the window manager answers them.
class TitleEchoFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    return ClassifyNativeEvent(eventType, message) == qt_toolkit::NativeEvent::TitleEcho;
  }
};

namespace {

// How long an error box may take to appear on the screen before the program ends without it.
constexpr int kErrorShowTimeoutMs = 5000;

QIcon ApplicationIcon() {
  QIcon icon;
  for (const char* name : {"app_16", "app_32", "app_48", "app_64", "app_128"}) {
    images::RgbaImage image;
    if (images::DecodePng(images::EmbeddedAsset(name), image)) {
      icon.addPixmap(QPixmap::fromImage(QImage(image.pixels.data(), image.width, image.height,
                                               image.width * 4, QImage::Format_RGBA8888)
                                            .copy()));
    }
  }
  return icon;
}

// A check box that toggles on a click anywhere in its rectangle, not only on its box and
// the width of its text.
class WideCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A push button that marks the keyboard focus with a dotted rectangle inside its edge. The
// style draws a focused button and the default button with the same outline, so without
// the mark the focus on the default button could not be seen.
class FocusMarkedButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(3, 3, -4, -4));  // 1 px lines, 3 px inside the edge
  }
};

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
  QFont qfont(FromCp1252(face));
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
  // The window manager counts in device pixels, the layout in the window's own units: they
  // differ when the desktop is scaled (within a pixel at fractional factors).
  const qreal ratio = widget->devicePixelRatioF();
  const auto units = [ratio](int devicePixels) { return qRound(devicePixels / ratio); };
  frame = {units(frame.left), units(frame.right), units(frame.top), units(frame.bottom)};
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
  int outerWidth = width + frame.left + frame.right;
  int outerHeight = height + frame.top + frame.bottom;
  int left = 0;
  int top = 0;
  const WindowRecord* ownerRecord =
      m_windows.contains(owner) ? &m_windows.at(owner) : nullptr;
  if (ownerRecord != nullptr) {
    // A dialog keeps its size, even where it sticks out of a small screen.
    const QRect outer = OuterRect(*ownerRecord);
    left = std::max(0, outer.left() + (outer.width() - outerWidth) / 2);
    top = std::max(0, outer.top() + (outer.height() - outerHeight) / 2);
  } else {
    outerWidth = std::min(outerWidth, available.width());
    outerHeight = std::min(outerHeight, available.height());
    left = available.left() + (available.width() - outerWidth) / 2;
    top = available.top() + (available.height() - outerHeight) / 2;
  }
  const int clientWidth = std::max(1, outerWidth - frame.left - frame.right);
  const int clientHeight = std::max(1, outerHeight - frame.top - frame.bottom);
  widget->setFixedSize(clientWidth, clientHeight);
  widget->setGeometry(left + frame.left, top + frame.top, clientWidth, clientHeight);
}

QRect QtToolkit::OuterRect(const WindowRecord& record) const {
  // Qt's own frameGeometry() can lag behind a window manager that frames the window late
  // (fluxbox); the extents the window carries are current.
  const std::optional<FrameExtents> frame =
      record.titled ? ReadFrameExtents(record.widget->winId()) : FrameExtents{};
  if (!frame) return record.widget->frameGeometry();
  const qreal ratio = record.widget->devicePixelRatioF();
  const auto units = [ratio](int devicePixels) { return qRound(devicePixels / ratio); };
  return record.widget->geometry().adjusted(-units(frame->left), -units(frame->top),
                                            units(frame->right), units(frame->bottom));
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

int QtToolkit::OpenWindow(int window, int width, int height, std::string_view title,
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

void QtToolkit::SetWindowTitle(int window, std::string_view title) {
  const auto it = m_windows.find(window);
  if (it == m_windows.end()) return;
  WindowRecord& record = it->second;
  // The run loop sets the title on every frame: straight onto the X window, both properties
  // as Qt writes them, and the widget is told later (TellTitle), once.
  if (m_titleWriter.Write(record.widget->internalWinId(), title)) {
    record.untoldTitle.assign(title);
    record.titleUntold = true;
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
  if (!record.titleUntold) return;
  record.titleUntold = false;
  record.widget->setWindowTitle(FromCp1252(record.untoldTitle));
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
  images::RgbaImage decoded;
  if (!images::DecodePng(images::EmbeddedAsset(asset), decoded)) return -1;
  if (image == seams::kToolkitChooses) image = m_nextImage++;
  m_images[image] = QImage(decoded.pixels.data(), decoded.width, decoded.height,
                           decoded.width * 4, QImage::Format_RGBA8888)
                        .copy();
  return image;
}

seams::Size QtToolkit::ImageSize(int image) {
  const auto it = m_images.find(image);
  if (it == m_images.end()) return {};
  return {it->second.width(), it->second.height()};
}

void QtToolkit::ReleaseImage(int image) { m_images.erase(image); }

int QtToolkit::AddControl(QWidget* widget, int x, int y, int width, int height) {
  widget->setFont(m_defaultFont);
  widget->setGeometry(x, y, width, height);
  widget->show();
  const int number = m_nextControl++;
  m_controls[number] = widget;
  return number;
}

int QtToolkit::AddImage(int x, int y, int width, int height, int image) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* label = new QLabel(parent);
  const auto it = m_images.find(image);
  if (it != m_images.end()) {
    label->setPixmap(QPixmap::fromImage(it->second));
    width = it->second.width();
    height = it->second.height();
  }
  return AddControl(label, x, y, width, height);
}

int QtToolkit::AddText(int x, int y, int width, int height, std::string_view text,
                       seams::TextAlign align) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* label = new QLabel(FromCp1252(text), parent);
  label->setWordWrap(true);
  label->setAlignment((align == seams::TextAlign::Right ? Qt::AlignRight : Qt::AlignLeft) |
                      Qt::AlignTop);
  return AddControl(label, x, y, width, height);
}

int QtToolkit::AddCheckBox(int x, int y, int width, int height, std::string_view text) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* box = new WideCheckBox(FromCp1252(text), parent);
  const int number = AddControl(box, x, y, width, height);
  const int window = m_currentWindow;
  QObject::connect(box, &QCheckBox::clicked, box, [this, window, number] {
    Queue({seams::EventKind::ControlActivated, window, number});
  });
  return number;
}

int QtToolkit::AddButton(int x, int y, int width, int height, std::string_view text,
                         bool isDefault) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* button = new FocusMarkedButton(FromCp1252(text), parent);
  button->setAutoDefault(false);
  button->setDefault(isDefault);
  const int number = AddControl(button, x, y, width, height);
  const int window = m_currentWindow;
  QObject::connect(button, &QPushButton::clicked, button, [this, window, number] {
    Queue({seams::EventKind::ControlActivated, window, number});
  });
  return number;
}

int QtToolkit::AddTextBox(int x, int y, int width, int height) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setFocusPolicy(Qt::StrongFocus);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setWordWrapMode(QTextOption::NoWrap);
  box->setTabChangesFocus(true);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // No menus of their own (Qt's would be English); Ctrl+A and Ctrl+C still select and copy.
  box->setContextMenuPolicy(Qt::NoContextMenu);
  // Fusion draws the frame on the box's outermost pixels, and the white text area starts
  // right inside it. At a fractional scale (QT_SCALE_FACTOR 1.25, 1.5) both edges round to
  // device pixels, and a line falls outside what the box may paint or under the text area.
  // One pixel of room on either side of the line keeps all four.
  box->setStyleSheet(QStringLiteral("QPlainTextEdit { margin: 1px; padding: 1px; }"));
  box->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
  box->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
  return AddControl(box, x, y, width, height);
}

void QtToolkit::SetControlFont(int control, int font) {
  QWidget* widget = ControlWidget(control);
  const auto it = m_fonts.find(font);
  if (widget != nullptr && it != m_fonts.end()) widget->setFont(it->second);
}

void QtToolkit::SetControlText(int control, std::string_view text) {
  QWidget* widget = ControlWidget(control);
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(FromCp1252(text));  // LF starts a new line; shown from the top
    box->moveCursor(QTextCursor::Start);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(FromCp1252(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(FromCp1252(text));
  }
}

void QtToolkit::SetFocus(int control) {
  if (QWidget* widget = ControlWidget(control)) widget->setFocus(Qt::OtherFocusReason);
}

int QtToolkit::FocusedControl() {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return seams::kNoControl;
  for (const auto& [number, widget] : m_controls) {
    if (widget == focus) return number;
  }
  return seams::kNoControl;
}

bool QtToolkit::IsChecked(int control) {
  const auto* box = qobject_cast<QCheckBox*>(ControlWidget(control));
  return box != nullptr && box->isChecked();
}

void QtToolkit::Queue(const seams::Event& event) { m_events.push_back(event); }

seams::Event QtToolkit::WaitEvent() {
  TellTitles();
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
  if (m_events.empty()) return {};
  const seams::Event event = m_events.front();
  m_events.pop_front();
  return event;
}

void QtToolkit::ShowError(std::string_view text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Grafikkarten-Benchmark"),
                  FromCp1252(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  // A box the window system never shows (a window manager that does not map it) would wait
  // for a user who cannot see it: it is waited for only once it is on the screen.
  QElapsedTimer waited;
  waited.start();
  const auto shown = [&box] {
    return box.windowHandle() != nullptr && box.windowHandle()->isExposed();
  };
  while (!shown() && waited.elapsed() < kErrorShowTimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!shown()) QThread::msleep(10);
  }
  if (shown()) box.exec();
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
