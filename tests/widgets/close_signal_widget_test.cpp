// SIGTERM, SIGINT and SIGHUP as the user's close request, through the real signal handler
// and the Qt toolkit's event stream, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "qt_toolkit/qt_toolkit.h"
#include "startup/close_signals.h"

namespace {

using namespace encoding::literals;

using seams::EventKind;

// Events other than close requests (expose, activation) are skipped.
seams::Event NextCloseRequest(qt_toolkit::QtToolkit& toolkit) {
  for (int i = 0; i < 50; ++i) {
    const seams::Event event = toolkit.PollEvent();
    if (event.kind == EventKind::CloseRequest) return event;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return {};
}

// One process, one test: the handlers stay installed until the test's process ends.
TEST(CloseSignals, ASignalIsACloseRequestNowAndForEveryWindowOpenedAfterIt) {
  const int fd = startup::CatchCloseSignals();
  ASSERT_GE(fd, 0);
  qt_toolkit::QtToolkit toolkit;
  toolkit.WatchCloseSignals(fd, startup::CloseSignalCaught);
  const int splash =
      toolkit.OpenWindow(0, 100, 100, "Splash"_cp1252, seams::WindowStyle::Popup, seams::kNoOwner);
  EXPECT_EQ(toolkit.PollEvent().kind, EventKind::None);
  EXPECT_FALSE(startup::CloseSignalCaught());

  ASSERT_EQ(raise(SIGHUP), 0);  // the process goes on: the handler only notes it
  EXPECT_TRUE(startup::CloseSignalCaught());
  const seams::Event first = NextCloseRequest(toolkit);
  EXPECT_EQ(first.kind, EventKind::CloseRequest);
  EXPECT_EQ(first.window, seams::kEveryWindow) << "for every window: closing one keeps it";
  EXPECT_EQ(toolkit.PollEvent().kind, EventKind::None) << "one request per signal";

  // A loop that ignored it (the splash's) is followed by a window whose loop acts on it.
  const int dialog =
      toolkit.OpenWindow(-1, 200, 100, "Hinweis"_cp1252, seams::WindowStyle::Titled, splash);
  const seams::Event again = NextCloseRequest(toolkit);
  EXPECT_EQ(again.kind, EventKind::CloseRequest);
  EXPECT_EQ(again.window, dialog);
  toolkit.CloseWindow(splash);
}

TEST(CloseSignals, AnErrorBoxOnTheScreenIsClosedByASignal) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  qt_toolkit::QtToolkit toolkit;
  toolkit.WatchCloseSignals(ends[0], [] { return false; });
  bool boxWasUp = false;
  QTimer::singleShot(300, [&] {
    boxWasUp = QApplication::activeModalWidget() != nullptr;
    const char byte = 1;
    ASSERT_EQ(write(ends[1], &byte, 1), 1);
  });
  toolkit.ShowError("Grafikkarten-Benchmark | Tessolar"_cp1252,
                    "Der Benchmark kann nicht starten."_cp1252);  // returns instead of waiting
  EXPECT_TRUE(boxWasUp);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
