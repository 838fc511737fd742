#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace support {

// Handles events until `condition` holds, at most `timeoutMs`; whether it held.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() >= timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace support
