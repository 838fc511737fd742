#pragma once

#include <QAbstractNativeEventFilter>
#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

namespace qt_toolkit {

class QtToolkit;

// A top-level window of the program. A close request never closes it: it becomes an event.
class ProgramWindow final : public QWidget {
 public:
  ProgramWindow(QtToolkit& toolkit, int number, QWidget* owner, Qt::WindowFlags flags)
      : QWidget(owner, flags), m_toolkit(toolkit), m_number(number) {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QtToolkit& m_toolkit;
  int m_number;
};

// Drops the notices of title writes before Qt dispatches them (x11_title.h).
class TitleEchoFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;
};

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
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qt_toolkit
