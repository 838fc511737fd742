// The Qt toolkit on a real X server with a window manager: the one event stream, windows by
// number with their placement and ownership, controls, shortcuts and focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "qt_toolkit/frame_extents.h"
#include "qt_toolkit/qt_toolkit.h"
#include "support/qt_wait.h"

namespace {

using namespace encoding::literals;

using seams::Event;
using seams::EventKind;
using seams::kNoOwner;
using seams::WindowStyle;

using support::WaitUntil;

// A round trip on Qt's own X connection: every request the program made before it has
// reached the server, and every event the server sent before it has arrived.
void SyncWithServer() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Whether the window manager lists `widget` among the windows it manages (_NET_CLIENT_LIST).
bool Managed(QWidget* widget) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, 16, "_NET_CLIENT_LIST"), nullptr);
  if (atom == nullptr) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_get_property_reply_t* list = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
  std::free(atom);
  if (list == nullptr) return false;
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
  const int count = list->format == 32 ? xcb_get_property_value_length(list) / 4 : 0;
  const bool found =
      std::find(windows, windows + count, static_cast<xcb_window_t>(widget->winId())) !=
      windows + count;
  std::free(list);
  return found;
}

// Whether the window manager has framed `widget`: it carries frame extents.
bool Framed(QWidget* widget) { return qt_toolkit::ReadFrameExtents(widget->winId()).has_value(); }

// Waits (bounded) until the window is the active one, as the window manager decides.
bool WaitActive(QWidget* window) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    if (window->isActiveWindow()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return false;
}

// Polls for the next event for at most two seconds, so that a lost event fails the test
// instead of hanging it; kind None when nothing came.
Event NextEvent(seams::Toolkit& toolkit) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 2000) {
    const Event event = toolkit.PollEvent();
    if (event.kind != EventKind::None) return event;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return {};
}

struct ToolkitFixture : ::testing::Test {
  std::unique_ptr<qt_toolkit::QtToolkit> toolkit = std::make_unique<qt_toolkit::QtToolkit>();
  void TearDown() override {
    toolkit.reset();
    SyncWithServer();  // the windows' destruction has reached the server
    QCoreApplication::processEvents();
  }
  int Open(int window, int width, int height, int owner = kNoOwner,
           WindowStyle style = WindowStyle::Titled) {
    const int number = toolkit->OpenWindow(window, width, height, "Test"_cp1252, style, owner);
    QWidget* widget = toolkit->WindowWidget(number);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    if (style != WindowStyle::Popup) {
      EXPECT_TRUE(WaitUntil([widget] { return Framed(widget); })) << "not framed";
    }
    SyncWithServer();
    QCoreApplication::processEvents();
    return number;
  }
  // Drains what the windows produced while they were being set up.
  void Drain() {
    while (toolkit->PollEvent().kind != EventKind::None) {
    }
  }
};

TEST_F(ToolkitFixture, CloseRequestIsAnEventAndLeavesTheWindowOpen) {
  const int window = Open(0, 200, 100);
  Drain();
  toolkit->WindowWidget(window)->close();
  const Event event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::CloseRequest);
  EXPECT_EQ(event.window, window);
  ASSERT_NE(toolkit->WindowWidget(window), nullptr);
  EXPECT_TRUE(toolkit->WindowWidget(window)->isVisible());
  EXPECT_EQ(toolkit->PollEvent().kind, EventKind::None) << "exactly one event per request";
}

TEST_F(ToolkitFixture, TimerKeepsFiringIntoTheStream) {
  const int window = Open(0, 200, 100);
  toolkit->AddTimer(window, 3, 40);
  for (int i = 0; i < 3; ++i) {
    const Event event = toolkit->WaitEvent();  // blocks until the timer fires
    EXPECT_EQ(event.kind, EventKind::Timer);
    EXPECT_EQ(event.number, 3);
    EXPECT_EQ(event.window, window);
  }
}

// Counts the title writes the X server sees on a window and reads the title properties,
// through a connection of its own.
class TitleWatcher {
 public:
  struct Property {
    std::string type;
    std::string bytes;
    bool operator==(const Property&) const = default;
  };

  explicit TitleWatcher(WId window)
      : m_connection(xcb_connect(nullptr, nullptr)), m_window(static_cast<xcb_window_t>(window)) {
    m_netWmName = Intern("_NET_WM_NAME");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &mask);
    Sync();
  }
  ~TitleWatcher() { xcb_disconnect(m_connection); }

  // Writes of _NET_WM_NAME and of WM_NAME so far.
  std::pair<int, int> Writes() {
    Sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
      if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
        const xcb_atom_t atom = reinterpret_cast<xcb_property_notify_event_t*>(event)->atom;
        if (atom == m_netWmName) ++m_writes.first;
        if (atom == XCB_ATOM_WM_NAME) ++m_writes.second;
      }
      std::free(event);
    }
    return m_writes;
  }

  // The title as _NET_WM_NAME and as WM_NAME: type name and bytes of each.
  std::pair<Property, Property> Read() {
    return {Get(m_netWmName), Get(XCB_ATOM_WM_NAME)};
  }

 private:
  xcb_atom_t Intern(const char* name) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, length, name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }
  Property Get(xcb_atom_t atom) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    Property property;
    if (reply == nullptr) return property;
    property.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(
        m_connection, xcb_get_atom_name(m_connection, reply->type), nullptr);
    if (name != nullptr) {
      property.type.assign(xcb_get_atom_name_name(name),
                           static_cast<std::size_t>(xcb_get_atom_name_name_length(name)));
    }
    std::free(name);
    std::free(reply);
    return property;
  }
  // A round trip: every event the server sent before it has arrived.
  void Sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                        nullptr));
  }
  xcb_connection_t* m_connection;
  xcb_window_t m_window;
  xcb_atom_t m_netWmName = XCB_ATOM_NONE;
  std::pair<int, int> m_writes;
};

// The run loop sets the title on every frame. Each call writes both properties, as Qt
// itself writes them, and the widget's own title agrees once it is looked at again.
TEST_F(ToolkitFixture, EveryTitleWriteReachesTheWindowSystemAsBothPropertiesUnchangedOnesToo) {
  using Property = TitleWatcher::Property;
  const int window = Open(0, 200, 100);
  TitleWatcher watcher(toolkit->WindowWidget(window)->winId());
  for (int i = 0; i < 30; ++i) {
    toolkit->SetWindowTitle(window, i < 10 ? "A 1 %"_cp1252 : "A 2 %"_cp1252);
  }
  WaitUntil([&] { return watcher.Writes().first >= 30 && watcher.Writes().second >= 30; });
  SyncWithServer();  // a write beyond the 30 would have reached the server by now
  EXPECT_EQ(watcher.Writes(), std::make_pair(30, 30));
  EXPECT_EQ(watcher.Read(),
            std::make_pair(Property{"UTF8_STRING", "A 2 %"}, Property{"STRING", "A 2 %"}));
  QWidget* widget = toolkit->WindowWidget(window);
  EXPECT_EQ(widget->windowTitle(), QStringLiteral("A 2 %"));
  EXPECT_EQ(widget->windowHandle()->title(), QStringLiteral("A 2 %"));

  // Qt writes a title of its own the same way.
  widget->setWindowTitle(QStringLiteral("B 3 %"));
  const auto titleB =
      std::make_pair(Property{"UTF8_STRING", "B 3 %"}, Property{"STRING", "B 3 %"});
  WaitUntil([&] { return watcher.Read() == titleB; });
  EXPECT_EQ(watcher.Read(), titleB);

  // Beyond ASCII: UTF-8 in _NET_WM_NAME, Latin-1 in WM_NAME.
  const int before = watcher.Writes().first;
  toolkit->SetWindowTitle(window, "Grüße 4 %"_cp1252);
  toolkit->SetWindowTitle(window, "Grüße 4 %"_cp1252);
  WaitUntil([&] { return watcher.Writes().first >= before + 2; });
  SyncWithServer();
  EXPECT_EQ(watcher.Writes().first, before + 2);
  EXPECT_EQ(watcher.Read(), std::make_pair(Property{"UTF8_STRING", "Gr\xC3\xBC\xC3\x9F" "e 4 %"},
                                           Property{"STRING", "Gr\xFC\xDF" "e 4 %"}));
  EXPECT_EQ(widget->windowTitle(), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e 4 %"));

  // Back to ASCII after a run: the widget is told when the program waits for events again.
  toolkit->SetWindowTitle(window, "A 100 %"_cp1252);
  toolkit->AddTimer(window, 1, 10);
  EXPECT_EQ(toolkit->WaitEvent().kind, EventKind::Timer);
  EXPECT_EQ(widget->windowTitle(), QStringLiteral("A 100 %"));
  EXPECT_EQ(watcher.Read(),
            std::make_pair(Property{"UTF8_STRING", "A 100 %"}, Property{"STRING", "A 100 %"}));
}

// The events Qt's own connection selects on a window.
std::uint32_t QtEventMask(WId window) {
  xcb_connection_t* connection =
      qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)),
      nullptr);
  const std::uint32_t mask = attributes != nullptr ? attributes->your_event_mask : 0;
  std::free(attributes);
  return mask;
}

// Titles written straight onto the window stop its property notices reaching Qt, but only
// once it can no longer be placed again (frame extents arrive as property notices); the
// widget told of the title selects exactly Qt's own events again.
TEST_F(ToolkitFixture, DirectTitlesSilencePropertyNoticesOnlyAfterPlacementUntilTold) {
  QElapsedTimer sinceOpening;
  sinceOpening.start();
  const int window = Open(0, 200, 100);
  const WId native = toolkit->WindowWidget(window)->winId();
  const std::uint32_t qtMask = QtEventMask(native);
  ASSERT_NE(qtMask & XCB_EVENT_MASK_PROPERTY_CHANGE, 0u);

  toolkit->SetWindowTitle(window, "A 1 %"_cp1252);
  EXPECT_EQ(QtEventMask(native), qtMask) << "dropped while the window may be placed again";
  while (sinceOpening.elapsed() < 2200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 3; ++i) {
    toolkit->SetWindowTitle(window, "A 2 %"_cp1252);
    toolkit->PollEvent();
    EXPECT_EQ(QtEventMask(native), qtMask & ~std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE});
  }

  EXPECT_EQ(toolkit->WindowWidget(window)->windowTitle(), QStringLiteral("A 2 %"));
  EXPECT_EQ(QtEventMask(native), qtMask);
  // A title Qt writes itself leaves the mask alone; the next run drops it once more.
  toolkit->SetWindowTitle(window, "Grüße"_cp1252);
  EXPECT_EQ(QtEventMask(native), qtMask);
  toolkit->AddTimer(window, 1, 10);
  toolkit->SetWindowTitle(window, "A 3 %"_cp1252);
  EXPECT_EQ(QtEventMask(native), qtMask & ~std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE});
  Drain();
  EXPECT_EQ(QtEventMask(native), qtMask & ~std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE});
  EXPECT_EQ(toolkit->WaitEvent().kind, EventKind::Timer);
  EXPECT_EQ(QtEventMask(native), qtMask);
}

TEST_F(ToolkitFixture, ClosingAWindowTakesOwnedWindowsAndTheirQueuedEvents) {
  const int owner = Open(0, 300, 300);
  const int dialog = Open(seams::kToolkitChooses, 200, 100, owner);
  const int other = Open(7, 100, 100);
  EXPECT_GE(dialog, 1000);
  Drain();
  toolkit->Queue({EventKind::Timer, owner, 3});
  toolkit->Queue({EventKind::CloseRequest, dialog, 0});
  toolkit->Queue({EventKind::Timer, other, 5});
  toolkit->CloseWindow(owner);
  EXPECT_EQ(toolkit->WindowWidget(owner), nullptr);
  EXPECT_EQ(toolkit->WindowWidget(dialog), nullptr);
  ASSERT_NE(toolkit->WindowWidget(other), nullptr);
  const Event left = toolkit->PollEvent();
  EXPECT_EQ(left.kind, EventKind::Timer);
  EXPECT_EQ(left.window, other);
  EXPECT_EQ(toolkit->PollEvent().kind, EventKind::None);
}

TEST_F(ToolkitFixture, WindowsAreCentredByTheirOuterSize) {
  const int owner = Open(0, 512, 512);
  QWidget* ownerWidget = toolkit->WindowWidget(owner);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect ownerOuter = ownerWidget->frameGeometry();
  EXPECT_EQ(toolkit->ClientSize(owner).width, 512);
  EXPECT_EQ(toolkit->ClientSize(owner).height, 512);
  EXPECT_GT(ownerOuter.height(), 512) << "the window manager adds a title bar";
  EXPECT_EQ(ownerOuter.left(), (screen.width() - ownerOuter.width()) / 2);
  EXPECT_EQ(ownerOuter.top(), (screen.height() - ownerOuter.height()) / 2);

  const int dialog = Open(seams::kToolkitChooses, 400, 170, owner);
  const QRect outer = toolkit->WindowWidget(dialog)->frameGeometry();
  EXPECT_EQ(toolkit->ClientSize(dialog).width, 400);
  EXPECT_EQ(toolkit->ClientSize(dialog).height, 170);
  EXPECT_EQ(outer.left(), ownerOuter.left() + (ownerOuter.width() - outer.width()) / 2);
  EXPECT_EQ(outer.top(), ownerOuter.top() + (ownerOuter.height() - outer.height()) / 2);

  const int popup = Open(9, 400, 225, kNoOwner, WindowStyle::Popup);
  EXPECT_EQ(toolkit->WindowWidget(popup)->geometry(),
            QRect((screen.width() - 400) / 2, (screen.height() - 225) / 2, 400, 225));
}

TEST_F(ToolkitFixture, WindowLargerThanTheScreenIsReducedToIt) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int window = Open(0, screen.width() + 300, screen.height() + 300);
  const QRect outer = toolkit->WindowWidget(window)->frameGeometry();
  EXPECT_EQ(outer, screen);
  EXPECT_LT(toolkit->ClientSize(window).width, screen.width());
  EXPECT_LT(toolkit->ClientSize(window).height, screen.height());
}

TEST_F(ToolkitFixture, OwnedDialogLargerThanTheScreenKeepsItsSize) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int owner = Open(0, 300, 200);
  const QRect ownerOuter = toolkit->WindowWidget(owner)->frameGeometry();
  const int dialog = Open(seams::kToolkitChooses, screen.width() + 100, 150, owner);
  EXPECT_EQ(toolkit->ClientSize(dialog).width, screen.width() + 100);
  EXPECT_EQ(toolkit->ClientSize(dialog).height, 150);
  const QRect outer = toolkit->WindowWidget(dialog)->frameGeometry();
  EXPECT_EQ(outer.left(), 0) << "left at least 0";
  EXPECT_EQ(outer.top(), ownerOuter.top() + (ownerOuter.height() - outer.height()) / 2);
}

// Also run under window managers that tell a window's frame only once it is mapped (fluxbox,
// KWin): there the frame of another program's window is the best guess for the first one.
TEST_F(ToolkitFixture, FirstTitledWindowIsNotMovedAfterItIsShown) {
  QWidget other;
  other.setWindowTitle("Another program");
  other.resize(200, 100);
  other.show();
  // The guess for the first window reads the frames of the windows the manager lists.
  ASSERT_TRUE(WaitUntil([&] { return Framed(&other) && Managed(&other); }))
      << "the other program's window was not framed";
  const int window = toolkit->OpenWindow(0, 300, 200, "Test"_cp1252, WindowStyle::Titled, kNoOwner);
  QWidget* widget = toolkit->WindowWidget(window);
  const QRect placed = widget->geometry();
  ASSERT_TRUE(WaitUntil([&] {
    return Framed(widget) && widget->isActiveWindow();
  })) << "not framed and active";
  SyncWithServer();  // a move the frame extents caused has come back
  QCoreApplication::processEvents();
  EXPECT_EQ(toolkit->WindowWidget(window)->geometry(), placed) << "moved once it was shown";
  // By the extents the window manager set (Qt's frameGeometry() may lag behind them).
  const std::optional<qt_toolkit::FrameExtents> frame =
      qt_toolkit::ReadFrameExtents(toolkit->WindowWidget(window)->winId());
  ASSERT_TRUE(frame.has_value());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect outer = placed.adjusted(-frame->left, -frame->top, frame->right, frame->bottom);
  EXPECT_EQ(outer.left(), (screen.width() - outer.width()) / 2);
  EXPECT_EQ(outer.top(), (screen.height() - outer.height()) / 2);
}

TEST_F(ToolkitFixture, ControlsReportActivationAndState) {
  const int window = Open(0, 300, 200);
  const int box = toolkit->AddCheckBox(10, 10, 200, 20, "Haken"_cp1252);
  const int button = toolkit->AddButton(10, 50, 95, 24, "Knopf"_cp1252, false);
  Drain();
  auto* checkBox = qobject_cast<QCheckBox*>(toolkit->ControlWidget(box));
  auto* pushButton = qobject_cast<QPushButton*>(toolkit->ControlWidget(button));
  ASSERT_NE(checkBox, nullptr);
  ASSERT_NE(pushButton, nullptr);
  EXPECT_EQ(checkBox->window(), toolkit->WindowWidget(window));

  QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(8, 10));  // on the box itself
  Event event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::ControlActivated);
  EXPECT_EQ(event.number, box);
  EXPECT_TRUE(toolkit->IsChecked(box)) << "the tick changes before the event is seen";
  QTest::mouseClick(pushButton, Qt::LeftButton);
  event = NextEvent(*toolkit);
  EXPECT_EQ(event.kind, EventKind::ControlActivated);
  EXPECT_EQ(event.number, button);
  EXPECT_FALSE(toolkit->IsChecked(button));
}

TEST_F(ToolkitFixture, ShortcutsComeBeforeTheFocusedButtonAndFollowTheActiveWindow) {
  const int window = Open(0, 300, 200);
  const int button = toolkit->AddButton(10, 50, 95, 24, "Knopf"_cp1252, true);
  toolkit->AddShortcut(window, seams::Key::Return, 1);
  toolkit->AddShortcut(window, seams::Key::Escape, 0);
  toolkit->SetFocus(button);
  QWidget* widget = toolkit->WindowWidget(window);
  ASSERT_TRUE(WaitActive(widget));
  Drain();
  EXPECT_EQ(toolkit->FocusedControl(), button);

  struct Row {
    Qt::Key key;
    int number;
  };
  for (const Row row : {Row{Qt::Key_Return, 1}, Row{Qt::Key_Enter, 1}, Row{Qt::Key_Escape, 0}}) {
    SCOPED_TRACE(row.key);
    QTest::keyClick(QApplication::focusWidget(), row.key);
    const Event event = NextEvent(*toolkit);
    EXPECT_EQ(event.kind, EventKind::Shortcut);
    EXPECT_EQ(event.number, row.number);
    EXPECT_EQ(toolkit->PollEvent().kind, EventKind::None) << "the button did not click";
  }

  // Another window active: the shortcut of this one does not act.
  const int other = Open(5, 100, 100);
  ASSERT_TRUE(WaitActive(toolkit->WindowWidget(other)));
  Drain();
  QTest::keyClick(toolkit->WindowWidget(other), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(toolkit->PollEvent().kind, EventKind::None);
  EXPECT_EQ(toolkit->FocusedControl(), seams::kNoControl);
}

TEST_F(ToolkitFixture, TabMovesThroughTabStopsInCreationOrderAndWraps) {
  const int window = Open(0, 400, 170);
  toolkit->AddText(90, 20, 290, 25, "Ergebnisse"_cp1252, seams::TextAlign::Left);
  const int textBox = toolkit->AddTextBox(90, 45, 290, 70);
  const int first = toolkit->AddButton(100, 130, 95, 24, "Wiederholen"_cp1252, false);
  const int second = toolkit->AddButton(205, 130, 95, 24, "Beenden"_cp1252, true);
  toolkit->SetFocus(second);
  ASSERT_TRUE(WaitActive(toolkit->WindowWidget(window)));
  EXPECT_EQ(toolkit->FocusedControl(), second);
  for (const int expected : {textBox, first, second, textBox}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(toolkit->FocusedControl(), expected);
  }
  for (const int expected : {second, first, textBox}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(toolkit->FocusedControl(), expected);
  }
}

TEST_F(ToolkitFixture, ControlsTakeTheirPlaceFontsAndTexts) {
  toolkit->LoadFont(4, "Arial", 9, false);
  toolkit->LoadFont(5, "Arial", 10, true);
  toolkit->SetDefaultFont(4);
  Open(0, 400, 170);
  const int image = toolkit->DecodeImage(seams::kToolkitChooses, "results_icon");
  ASSERT_GE(image, 0);
  EXPECT_EQ(toolkit->ImageSize(image).width, 48);
  const int icon = toolkit->AddImage(20, 50, 32, 32, image);
  const int heading =
      toolkit->AddText(90, 20, 290, 25, "Ergebnisse"_cp1252, seams::TextAlign::Left);
  toolkit->SetControlFont(heading, 5);
  const int note =
      toolkit->AddText(200, 20, 180, 25, "Angaben in FPS"_cp1252, seams::TextAlign::Right);
  const int textBox = toolkit->AddTextBox(90, 45, 290, 70);
  toolkit->SetControlText(textBox, " Lauf 2 : 1,00 ( ± 0,00 )\n Lauf 1 : 2,00 ( ± 0,50 )"_cp1252);

  EXPECT_EQ(toolkit->ControlWidget(icon)->geometry(), QRect(20, 50, 48, 48));
  EXPECT_EQ(toolkit->ControlWidget(note)->geometry(), QRect(200, 20, 180, 25));
  const auto* noteLabel = qobject_cast<QLabel*>(toolkit->ControlWidget(note));
  EXPECT_TRUE(noteLabel->alignment() & Qt::AlignRight);

  const QFont normal = toolkit->ControlWidget(note)->font();
  const QFont bold = toolkit->ControlWidget(heading)->font();
  EXPECT_EQ(normal.pointSize(), 9);
  EXPECT_EQ(bold.pointSize(), 10);
  EXPECT_EQ(bold.weight(), QFont::Bold);
  EXPECT_EQ(QFontInfo(normal).pixelSize(), 12);  // at 96 pixels per inch
  EXPECT_EQ(QFontInfo(bold).pixelSize(), 13);

  const auto* box = qobject_cast<QPlainTextEdit*>(toolkit->ControlWidget(textBox));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isReadOnly());
  EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(box->blockCount(), 2);
  EXPECT_EQ(box->document()->firstBlock().text(),
            QString::fromLatin1(" Lauf 2 : 1,00 ( \xB1 0,00 )"));
  EXPECT_EQ(box->textCursor().position(), 0) << "shown from the top";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
