// The controls of a window: the second file of QtToolkit.
#include "qt_toolkit/qt_toolkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <cmath>

#include "qt_toolkit/program_widgets.h"
#include "qt_toolkit/qt_text.h"

namespace qt_toolkit {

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

int QtToolkit::AddText(int x, int y, int width, int height, encoding::Cp1252View text,
                       seams::TextAlign align) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* label = new QLabel(FromCp1252(text), parent);
  label->setWordWrap(true);
  label->setAlignment((align == seams::TextAlign::Right ? Qt::AlignRight : Qt::AlignLeft) |
                      Qt::AlignTop);
  return AddControl(label, x, y, width, height);
}

int QtToolkit::AddCheckBox(int x, int y, int width, int height, encoding::Cp1252View text) {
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

int QtToolkit::AddButton(int x, int y, int width, int height, encoding::Cp1252View text,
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

namespace {

// The wrapped box: read-only, selectable, wrapped to its width, scrolling only downwards.
// Its frame has the same room around the line as the unwrapped box's.
void SetUpWrappedBox(QTextEdit& box) {
  box.setReadOnly(true);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setFocusPolicy(Qt::StrongFocus);
  box.setAcceptRichText(false);
  box.setLineWrapMode(QTextEdit::WidgetWidth);
  box.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box.setTabChangesFocus(true);
  box.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box.setContextMenuPolicy(Qt::NoContextMenu);
  box.setStyleSheet(QStringLiteral("QTextEdit { margin: 1px; padding: 1px; }"));
  box.verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

}  // namespace

int QtToolkit::AddWrappedTextBox(int x, int y, int width, int height) {
  QWidget* parent = WindowWidget(m_currentWindow);
  if (parent == nullptr) return seams::kNoControl;
  auto* box = new QTextEdit(parent);
  SetUpWrappedBox(*box);
  return AddControl(box, x, y, width, height);
}

int QtToolkit::WrappedTextBoxHeight(encoding::Cp1252View text, int width) {
  // A box like the real one, laid out but never shown, tells the room its frame takes and
  // the height of the text wrapped to what is left of the width.
  QTextEdit probe;
  SetUpWrappedBox(probe);
  probe.setFont(m_defaultFont);
  probe.setAttribute(Qt::WA_DontShowOnScreen);
  probe.setGeometry(0, 0, width, 1000);
  probe.show();
  probe.setPlainText(FromCp1252(text));
  QTextDocument* document = probe.document();
  document->setTextWidth(probe.viewport()->width());
  const int frame = probe.height() - probe.viewport()->height();
  probe.hide();
  return frame + static_cast<int>(std::ceil(document->size().height()));
}

void QtToolkit::SetControlFont(int control, int font) {
  QWidget* widget = ControlWidget(control);
  const auto it = m_fonts.find(font);
  if (widget != nullptr && it != m_fonts.end()) widget->setFont(it->second);
}

void QtToolkit::SetControlText(int control, encoding::Cp1252View text) {
  QWidget* widget = ControlWidget(control);
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(FromCp1252(text));  // LF starts a new line; shown from the top
    box->moveCursor(QTextCursor::Start);
  } else if (auto* wrapped = qobject_cast<QTextEdit*>(widget)) {
    wrapped->setPlainText(FromCp1252(text));
    wrapped->moveCursor(QTextCursor::Start);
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

}  // namespace qt_toolkit
