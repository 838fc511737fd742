// The results dialog as real Qt widgets on Qt's offscreen platform (no X server): the
// controls' places, texts, fonts and alignment, the focus, the tab order and the text box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <string>

#include "qt_toolkit/qt_text.h"
#include "qt_toolkit/qt_toolkit.h"
#include "widgets/dialog_harness.h"
#include "ui/results_dialog.h"

namespace {

using namespace encoding::literals;

constexpr char kTwoRuns[] = " Lauf 2 : 181,82 ( \xB1 16,53 )\n Lauf 1 : 243,90 ( \xB1 4,21 )";

// The dialog's widgets, found by kind and text.
struct DialogWidgets {
  QWidget* window = nullptr;
  QLabel* icon = nullptr;
  QLabel* heading = nullptr;
  QLabel* unitNote = nullptr;
  QPlainTextEdit* box = nullptr;
  QPushButton* repeat = nullptr;
  QPushButton* quit = nullptr;

  explicit DialogWidgets(QWidget* dialog) : window(dialog) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) icon = label;
      if (label->text() == "Ergebnisse") heading = label;
      if (label->text() == "Angaben in FPS") unitNote = label;
    }
    box = dialog->findChild<QPlainTextEdit*>();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == "Wiederholen") repeat = button;
      if (button->text() == "Beenden") quit = button;
    }
  }
  bool Complete() const { return icon && heading && unitNote && box && repeat && quit; }
};

struct ResultsDialogWidgets : ::testing::Test {
  qt_toolkit::QtToolkit toolkit;
  int owner = -1;

  void SetUp() override {
    widget_tests::LoadProgramFonts(toolkit);
    owner = toolkit.OpenWindow(0, 512, 512, "Grafikkarten-Benchmark | Tessolar"_cp1252,
                               seams::WindowStyle::Titled, seams::kNoOwner);
  }

  // Shows the dialog with `text` and runs `inspect` on it from inside its wait.
  ui::ResultsAnswer Show(const std::string& text,
                         const std::function<void(DialogWidgets&)>& inspect,
                         const std::string& notes = {}) {
    return widget_tests::ShowAndInspect<DialogWidgets>(
        toolkit, owner, [&] {
          return ui::ShowResultsDialog(toolkit, owner, encoding::Cp1252View::FromBytes(text),
                                       encoding::Cp1252View::FromBytes(notes));
        },
        inspect);
  }
};

// Two notes as the program gives them, code page 1252.
const std::string kTwoNotes =
    "In Lauf 2 hat der Treiber nur 1,00 % der Arbeit eines Bildes ausgef\xFChrt, die der "
    "Messwert voraussetzt. Der Messwert ist mit anderen Grafikkarten nicht vergleichbar.\n\n"
    "In Lauf 1 war die Zeichenfl\xE4" "che nur 512 \xD7 455 Pixel gro\xDF statt 512 \xD7 512.";

TEST_F(ResultsDialogWidgets, ControlsTakeTheirPlacesTextsAndFonts) {
  const ui::ResultsAnswer result = Show(kTwoRuns, [&](DialogWidgets& d) {
    EXPECT_EQ(d.window->size(), QSize(400, 170));
    EXPECT_EQ(d.window->windowTitle(), "Grafikkarten-Benchmark | Tessolar");
    EXPECT_EQ(d.window->parentWidget(), toolkit.WindowWidget(owner)) << "owned";
    EXPECT_TRUE(d.window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.window->windowFlags() & Qt::WindowMinMaxButtonsHint);

    EXPECT_EQ(d.icon->geometry(), QRect(20, 50, 48, 48)) << "the picture's own size";
    EXPECT_EQ(d.heading->geometry(), QRect(90, 20, 290, 25));
    EXPECT_EQ(d.unitNote->geometry(), QRect(200, 20, 180, 25));
    EXPECT_EQ(d.box->geometry(), QRect(90, 45, 290, 70));
    EXPECT_EQ(d.repeat->geometry(), QRect(100, 130, 95, 24));
    EXPECT_EQ(d.quit->geometry(), QRect(205, 130, 95, 24));

    EXPECT_TRUE(d.heading->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(d.unitNote->alignment() & Qt::AlignRight);
    EXPECT_EQ(d.heading->font().weight(), QFont::Bold);
    EXPECT_EQ(d.heading->font().pointSize(), 10);
    EXPECT_EQ(QFontInfo(d.heading->font()).pixelSize(), 13);  // at 96 pixels per inch
    EXPECT_EQ(QFontInfo(d.unitNote->font()).pixelSize(), 12);
    for (QWidget* w : {static_cast<QWidget*>(d.unitNote), static_cast<QWidget*>(d.box),
                       static_cast<QWidget*>(d.repeat), static_cast<QWidget*>(d.quit)}) {
      EXPECT_EQ(w->font().family(), "Arial");
      EXPECT_EQ(w->font().pointSize(), 9);
      EXPECT_EQ(w->font().weight(), QFont::Normal);
    }
    // Both texts of the shared row stay visible: the heading ends well before the note's
    // box begins, and the note fits its box.
    EXPECT_LT(90 + QFontMetrics(d.heading->font()).horizontalAdvance(d.heading->text()), 200);
    EXPECT_LE(QFontMetrics(d.unitNote->font()).horizontalAdvance(d.unitNote->text()), 180);

    EXPECT_FALSE(d.repeat->isDefault());
    EXPECT_TRUE(d.quit->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), d.quit);
  });
  EXPECT_EQ(result, ui::ResultsAnswer::End);
}

TEST_F(ResultsDialogWidgets, TextBoxIsReadOnlyUnwrappedAndShowsTheNewestRunOnTop) {
  Show(kTwoRuns, [&](DialogWidgets& d) {
    EXPECT_TRUE(d.box->isReadOnly());
    EXPECT_EQ(d.box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(d.box->blockCount(), 2);
    EXPECT_EQ(d.box->document()->firstBlock().text(),
              QString::fromLatin1(" Lauf 2 : 181,82 ( \xB1 16,53 )"));
    EXPECT_EQ(d.box->document()->lastBlock().text(),
              QString::fromLatin1(" Lauf 1 : 243,90 ( \xB1 4,21 )"));
    EXPECT_TRUE(d.box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(d.box->textInteractionFlags() & Qt::TextSelectableByMouse);

    d.box->setFocus();
    QTest::keyClicks(d.box, "xyz");
    QTest::keyClick(d.box, Qt::Key_Delete);
    EXPECT_EQ(d.box->toPlainText().toStdString(),
              " Lauf 2 : 181,82 ( \xC2\xB1 16,53 )\n Lauf 1 : 243,90 ( \xC2\xB1 4,21 )");
  });

  // Many runs: the text is taller than the box, the scroll bar is needed, and the newest
  // run stands on the top line without scrolling. A long line scrolls sideways.
  std::string many;
  for (int run = 12; run >= 1; --run) {
    if (!many.empty()) many += '\n';
    many += " Lauf " + std::to_string(run) + " : 100,00 ( \xB1 0,00 )";
  }
  many += "                                                  (lang)";
  Show(many, [&](DialogWidgets& d) {
    QApplication::processEvents();
    EXPECT_TRUE(d.box->verticalScrollBar()->isVisible());
    EXPECT_TRUE(d.box->horizontalScrollBar()->isVisible());
    EXPECT_EQ(d.box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(d.box->cursorForPosition(QPoint(5, 5)).block().text(),
              QString::fromLatin1(" Lauf 12 : 100,00 ( \xB1 0,00 )"));
  });
}

TEST_F(ResultsDialogWidgets, TabOrderWrapsAndReturnActsForTheFocusedButton) {
  const ui::ResultsAnswer result = Show(kTwoRuns, [&](DialogWidgets& d) {
    ASSERT_EQ(QApplication::focusWidget(), d.quit);
    for (QWidget* expected : {static_cast<QWidget*>(d.box), static_cast<QWidget*>(d.repeat),
                              static_cast<QWidget*>(d.quit), static_cast<QWidget*>(d.box)}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    for (QWidget* expected : {static_cast<QWidget*>(d.quit), static_cast<QWidget*>(d.repeat)}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "Wiederholen"
  });
  EXPECT_EQ(result, ui::ResultsAnswer::Repeat);
  EXPECT_EQ(QApplication::topLevelWidgets().count(), 1) << "the dialog is gone";
}

// The text box and its scroll bars open no menu (Qt's would be English); selecting all and
// copying work from the keyboard.
TEST_F(ResultsDialogWidgets, TextBoxHasNoMenusAndCopiesWithTheKeyboard) {
  std::string many;
  for (int run = 12; run >= 1; --run) {
    if (!many.empty()) many += '\n';
    many += " Lauf " + std::to_string(run) + " : 100,00 ( \xB1 0,00 )" + std::string(40, ' ');
  }
  Show(many, [&](DialogWidgets& d) {
    QApplication::processEvents();
    struct Row {
      const char* name;
      QWidget* target;
    };
    const Row rows[] = {{"text", d.box->viewport()},
                        {"vertical scroll bar", d.box->verticalScrollBar()},
                        {"horizontal scroll bar", d.box->horizontalScrollBar()}};
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      ASSERT_TRUE(row.target->isVisible());
      // A menu that opens anyway waits in its own loop, or shows at the next event round:
      // either way this closes it and notes that it came.
      bool menu = false;
      QTimer::singleShot(0, [&menu] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
          menu = true;
          popup->close();
        }
      });
      const QPoint at = row.target->rect().center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, row.target->mapToGlobal(at));
      QApplication::sendEvent(row.target, &event);
      QApplication::processEvents();
      EXPECT_FALSE(menu);
    }
    d.box->setFocus();
    QTest::keyClick(d.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d.box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), d.box->toPlainText());
  });
}

// Pictures of a button with and without the keyboard focus differ, also for the default
// button, whose style outline is the same either way.
TEST_F(ResultsDialogWidgets, FocusIsVisibleOnEveryButton) {
  Show(kTwoRuns, [&](DialogWidgets& d) {
    for (QPushButton* button : {d.quit, d.repeat}) {
      SCOPED_TRACE(button->text().toStdString());
      button->setFocus();
      ASSERT_TRUE(button->hasFocus());
      const QImage focused = button->grab().toImage();
      d.box->setFocus();
      ASSERT_FALSE(button->hasFocus());
      EXPECT_NE(button->grab().toImage(), focused);
    }
  });
}

// The box's frame as the dialog paints it, in device pixels: all four lines stand at any
// scale. CTest runs this under QT_SCALE_FACTOR 1, 1.25 and 1.5, where
// Fusion's line on the box's own edge used to fall outside the pixels the box may paint.
TEST_F(ResultsDialogWidgets, TextBoxShowsAllFourFrameLines) {
  Show(kTwoRuns, [&](DialogWidgets& d) {
    QApplication::processEvents();
    const QImage image = d.window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const qreal scale = image.width() / qreal(d.window->width());
    const QRgb white = d.box->palette().color(QPalette::Base).rgb();
    const int background = qGray(d.window->palette().color(QPalette::Window).rgb());
    const QRect box(d.box->mapTo(d.window, QPoint(0, 0)) * scale, d.box->size() * scale);
    // The white area, walked out from a point below the text.
    const QPoint inside(box.left() + box.width() * 3 / 4, box.top() + box.height() * 3 / 4);
    ASSERT_EQ(image.pixel(inside), white);
    QRect area(inside, inside);
    while (image.pixel(area.left() - 1, inside.y()) == white) area.setLeft(area.left() - 1);
    while (image.pixel(area.right() + 1, inside.y()) == white) area.setRight(area.right() + 1);
    while (image.pixel(inside.x(), area.top() - 1) == white) area.setTop(area.top() - 1);
    while (image.pixel(inside.x(), area.bottom() + 1) == white) area.setBottom(area.bottom() + 1);
    // A side is drawn when every pixel along it has a darker one within 4 pixels outside.
    auto drawn = [&](QPoint from, QPoint along, QPoint out, int length) {
      for (int i = 2; i < length - 2; ++i) {
        bool dark = false;
        for (int k = 1; k <= 4 && !dark; ++k) {
          dark = qGray(image.pixel(from + along * i + out * k)) < background - 20;
        }
        if (!dark) return false;
      }
      return true;
    };
    const int w = area.width(), h = area.height();
    EXPECT_TRUE(drawn(area.topLeft(), {1, 0}, {0, -1}, w)) << "top, scale " << scale;
    EXPECT_TRUE(drawn(area.bottomLeft(), {1, 0}, {0, 1}, w)) << "bottom, scale " << scale;
    EXPECT_TRUE(drawn(area.topLeft(), {0, 1}, {-1, 0}, h)) << "left, scale " << scale;
    EXPECT_TRUE(drawn(area.topRight(), {0, 1}, {1, 0}, h)) << "right, scale " << scale;
  });
}

// With notes: the warning triangle and a wrapped box under the results, the dialog grown by
// the box so that every line shows without scrolling, the buttons below it, Tab through the
// results, the notes and the buttons.
TEST_F(ResultsDialogWidgets, NotesStandWrappedAndWholeUnderTheResults) {
  const ui::ResultsAnswer result = Show(
      kTwoRuns,
      [&](DialogWidgets& d) {
        auto* notes = d.window->findChild<QTextEdit*>();
        ASSERT_NE(notes, nullptr);
        const int height = notes->height();
        EXPECT_EQ(notes->geometry(), QRect(90, 125, 290, height));
        EXPECT_GE(height, 48);
        EXPECT_LT(height, 200) << "two notes fit without scrolling";
        EXPECT_EQ(d.window->size(), QSize(400, 170 + height + 10));
        EXPECT_EQ(d.box->geometry(), QRect(90, 45, 290, 70)) << "the results box as ever";
        EXPECT_EQ(d.repeat->geometry(), QRect(100, 130 + height + 10, 95, 24));
        EXPECT_EQ(d.quit->geometry(), QRect(205, 130 + height + 10, 95, 24));
        int marks = 0;
        for (QLabel* label : d.window->findChildren<QLabel*>()) {
          if (!label->pixmap().isNull() && label->geometry() == QRect(20, 125, 48, 48)) ++marks;
        }
        EXPECT_EQ(marks, 1) << "the warning triangle beside the notes";

        EXPECT_EQ(notes->toPlainText(),
                  qt_toolkit::FromCp1252(encoding::Cp1252View::FromBytes(kTwoNotes)));
        EXPECT_TRUE(notes->isReadOnly());
        EXPECT_EQ(notes->font().family(), "Arial");
        EXPECT_EQ(notes->font().pointSize(), 9);
        EXPECT_EQ(notes->horizontalScrollBar()->maximum(), 0) << "wrapped, never sideways";
        EXPECT_EQ(notes->verticalScrollBar()->maximum(), 0) << "every line shows";
        EXPECT_GT(notes->document()->size().height(), 4 * QFontMetrics(notes->font()).height())
            << "the notes wrap into several lines";
        QTest::keyClicks(notes, "xyz");
        EXPECT_EQ(notes->toPlainText(),
                  qt_toolkit::FromCp1252(encoding::Cp1252View::FromBytes(kTwoNotes)))
            << "read-only";

        ASSERT_EQ(QApplication::focusWidget(), d.quit);
        for (QWidget* expected : {static_cast<QWidget*>(d.box), static_cast<QWidget*>(notes),
                                  static_cast<QWidget*>(d.repeat),
                                  static_cast<QWidget*>(d.quit)}) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), expected);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), notes);
        QTest::keyClick(notes, Qt::Key_Return);  // nothing in the notes
        QTest::keyClick(notes, Qt::Key_Escape);
      },
      kTwoNotes);
  EXPECT_EQ(result, ui::ResultsAnswer::End);
}

// Many notes: the dialog grows only so far, and the box scrolls from its first line.
TEST_F(ResultsDialogWidgets, ManyNotesScrollInABoxOfBoundedHeight) {
  std::string many;
  for (int run = 12; run >= 1; --run) many += kTwoNotes + (run > 1 ? "\n\n" : "");
  Show(
      kTwoRuns,
      [&](DialogWidgets& d) {
        auto* notes = d.window->findChild<QTextEdit*>();
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->geometry(), QRect(90, 125, 290, 200));
        EXPECT_EQ(d.window->size(), QSize(400, 380));
        EXPECT_GT(notes->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(notes->verticalScrollBar()->isVisible());
        EXPECT_EQ(notes->verticalScrollBar()->value(), 0) << "the newest notes on top";
      },
      many);
}

}  // namespace
