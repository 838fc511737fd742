#include "qt_toolkit/program_widgets.h"

#include <QCloseEvent>
#include <QPainter>

#include "qt_toolkit/frame_extents.h"
#include "qt_toolkit/qt_toolkit.h"

namespace qt_toolkit {

void ProgramWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_toolkit.Queue({seams::EventKind::CloseRequest, m_number, 0});
}

bool ProgramWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (ClassifyNativeEvent(eventType, message) == qt_toolkit::NativeEvent::FrameExtentsChange) {
    m_toolkit.FrameExtentsChanged(m_number);
  }
  return QWidget::nativeEvent(eventType, message, result);
}

bool TitleEchoFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  return ClassifyNativeEvent(eventType, message) == qt_toolkit::NativeEvent::TitleEcho;
}

void FocusMarkedButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
  painter.drawRect(rect().adjusted(3, 3, -4, -4));  // 1 px lines, 3 px inside the edge
}

}  // namespace qt_toolkit
