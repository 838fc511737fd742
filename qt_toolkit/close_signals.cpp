#include <unistd.h>

#include <QMessageBox>
#include <QSocketNotifier>

#include "qt_toolkit/close_signal_wait.h"
#include "qt_toolkit/qt_toolkit.h"

// Close signals as close requests of the event stream.
namespace qt_toolkit {

void QtToolkit::WatchCloseSignals(int fd, bool (*caught)()) {
  if (fd < 0 || caught == nullptr) return;
  m_closeSignalFd = fd;
  m_closeSignalCaught = caught;
}

void QtToolkit::TakeCloseSignal() {
  char bytes[16];
  while (m_closeSignalFd >= 0 && ::read(m_closeSignalFd, bytes, sizeof bytes) > 0) {
  }
  if (m_closeSignalled) return;
  m_closeSignalled = true;
  // It belongs to no window, so closing one does not take it away before a loop sees it.
  Queue({seams::EventKind::CloseRequest, seams::kEveryWindow, 0});
  if (m_errorBox != nullptr) m_errorBox->done(0);
}

// A notifier only for the wait: one that lives on, even disabled, cost the poll of every
// frame about 1,400 instructions (Qt 6.4), the flag that the poll reads instead a handful.
QtToolkit::CloseSignalWait::CloseSignalWait(QtToolkit& toolkit) : m_toolkit(toolkit) {
  if (toolkit.m_closeSignalFd < 0 || toolkit.m_closeSignalNotifier != nullptr) return;
  m_notifier = std::make_unique<QSocketNotifier>(toolkit.m_closeSignalFd, QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                   [&toolkit] { toolkit.TakeCloseSignal(); });
  toolkit.m_closeSignalNotifier = m_notifier.get();
}

QtToolkit::CloseSignalWait::~CloseSignalWait() {
  if (m_notifier != nullptr) m_toolkit.m_closeSignalNotifier = nullptr;
}

}  // namespace qt_toolkit
