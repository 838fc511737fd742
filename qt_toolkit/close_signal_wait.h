#pragma once

#include <memory>

#include <QSocketNotifier>

#include "qt_toolkit/qt_toolkit.h"

namespace qt_toolkit {

// Watches the close signals' pipe for as long as it exists, so that a signal ends a wait
// (an event wait, an error box). Inert when no signals are watched or a wait around it
// watches the pipe already.
class QtToolkit::CloseSignalWait {
 public:
  explicit CloseSignalWait(QtToolkit& toolkit);
  ~CloseSignalWait();
  CloseSignalWait(const CloseSignalWait&) = delete;
  CloseSignalWait& operator=(const CloseSignalWait&) = delete;

 private:
  QtToolkit& m_toolkit;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace qt_toolkit
