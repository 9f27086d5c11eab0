// The desktop's side of what users expect: the window title follows the file and its
// changes, the status line shows all its fields whole at the narrowest window, Alt with a
// letter ticks a letter box, the thumb scrolls as it is dragged, and the horizontal scroll
// bar moves the view sideways.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "platform/qt/qt_dialogs.h"
#include "resources/nc_dialog_ids.h"
#include "store/line_store.h"
#include "view/view.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace vantor {
namespace {

namespace fs = std::filesystem;

class DesktopOnQt : public EditorOnQtTest {
  protected:
    void Open(const std::string &name, const std::string &content) {
        std::ofstream(home + "/" + name, std::ios::binary) << content;
        ASSERT_EQ(StartEditor({home + "/" + name}), 1);
        QApplication::processEvents();
    }
    QWidget *Text() const { return platform->TextWidget(); }
    QString Title() const { return platform->Window()->windowTitle(); }
};

std::string Rows(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "N" + std::to_string(10 * (i + 1)) + " X" + std::to_string(i) + "\n";
    return text;
}

TEST_F(DesktopOnQt, TheWindowTitleShowsTheFileAndItsUnsavedChanges) {
    Open("part.nc", "G01 X1.0\n");
    EXPECT_EQ(Title(), QString::fromUtf8("part.nc \u2014 Vantor NC Editor"));
    QTest::keyClicks(Text(), "N");
    EXPECT_EQ(Title(), QString::fromUtf8("part.nc * \u2014 Vantor NC Editor"));
    QTest::keyClick(Text(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Title(), QString::fromUtf8("part.nc \u2014 Vantor NC Editor"));
    platform->Send(WM_COMMAND, IDM_CLOSE, 0);
    EXPECT_EQ(Title(), QString("Vantor NC Editor"));
}

// Every field of the status line shows its text whole and apart from the others, within the
// bar: at the narrowest window, and at a window just too narrow for one row of fields.
void ExpectFieldsWhole(QtPlatform &platform) {
    QWidget *bar = platform.StatusLabel(STATUS_MESSAGE)->parentWidget();
    std::vector<QRect> shown;
    for (int id : {STATUS_MESSAGE, STATUS_TITLE, STATUS_OVR, STATUS_ROW, STATUS_COLUMN,
                   STATUS_DIALECT, STATUS_ICON}) {
        QLabel *label = platform.StatusLabel(id);
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() +
                     "\"");
        QRect r = label->geometry();
        EXPECT_TRUE(bar->rect().contains(r)) << "inside the bar of width " << bar->width();
        for (const QRect &other : shown)
            EXPECT_FALSE(r.intersects(other)) << "apart from the fields before it";
        shown.push_back(r);
        if (id != STATUS_ICON) {
            int needed = label->fontMetrics().horizontalAdvance(label->text()) +
                         2 * label->frameWidth() + label->indent();
            EXPECT_GE(label->width(), needed);
        }
    }
}

TEST_F(DesktopOnQt, TheStatusLineShowsEveryFieldWholeDownToTheNarrowestWindow) {
    Open("a_program_name_of_39_characters_long.nc", "G01 X1.0\n");
    ASSERT_EQ(platform->StatusField(STATUS_TITLE).size(), 39u);
    platform->SetStatusField(STATUS_MESSAGE, "Stripping line numbers...");
    platform->SetStatusField(STATUS_ROW, "2147483647");
    platform->SetStatusField(STATUS_OVR, " OVR");
    platform->SetStatusField(STATUS_COLUMN, "256");
    platform->SetStatusField(STATUS_DIALECT, "heidenhain");
    QMainWindow *window = platform->Window();
    window->showNormal();
    int narrowest = window->minimumWidth();
    EXPECT_GT(narrowest, 200);
    EXPECT_LT(narrowest, 700) << "the window may be made narrower than the one-row status line";
    for (int width : {narrowest, narrowest + 150, 1280}) {
        SCOPED_TRACE(width);
        window->resize(width, 500);
        QTest::qWait(10);
        QApplication::processEvents();
        ExpectFieldsWhole(*platform);
        // Nothing of the text is under the bars.
        QWidget *bar = platform->StatusLabel(STATUS_MESSAGE)->parentWidget();
        EXPECT_LE((vantor::View.LastScreenRow + 1) * vantor::View.CellHeight,
                  platform->HScrollBar()->geometry().top());
        EXPECT_LE(platform->HScrollBar()->geometry().bottom(), bar->geometry().top());
    }
}

TEST_F(DesktopOnQt, AltWithALetterTicksItsBoxInTheShiftDialog) {
    ASSERT_TRUE(platform->CreateMainWindow(RecordingProc));
    platform->Window()->show();
    std::vector<bool> ticked;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto *x = dialog->findChild<QCheckBox *>(QString("control%1").arg(LetterBoxId('X')));
        auto *z = dialog->findChild<QCheckBox *>(QString("control%1").arg(LetterBoxId('Z')));
        // A mnemonic clicks its button as the mouse would, pressed for a moment.
        auto press = [&](Qt::Key key, QCheckBox *box) {
            bool before = box->isChecked();
            QTest::keyClick(dialog, key, Qt::AltModifier);
            // The box's state is checked below, whatever the wait gave.
            (void)QTest::qWaitFor([&] { return box->isChecked() != before; }, 1000);
            ticked.push_back(box->isChecked());
        };
        ticked.push_back(x->isChecked());
        press(Qt::Key_X, x);
        press(Qt::Key_Z, z);
        press(Qt::Key_X, x);
        dialog->reject();
    });
    platform->RunDialog(
        *FindDialogTemplate(IDD_SHIFT),
        [](DialogView &view, unsigned message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == WM_COMMAND && LowWord(wParam) == IDCANCEL)
                view.End(IDCANCEL);
            return 0;
        },
        nullptr);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, true, false}));
}

TEST_F(DesktopOnQt, DraggingTheThumbScrollsTheTextBeforeItIsReleased) {
    Open("part.nc", Rows(3000));
    QScrollBar *bar = platform->ScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    bar->setSliderDown(true);
    bar->setSliderPosition(10);
    RowIndex top = vantor::View.CurrentRow - vantor::View.CaretScreenRow;
    EXPECT_EQ(top, 10 * vantor::View.LastScreenRow)
        << "the text follows the thumb while it is held";
    bar->setSliderPosition(4);
    EXPECT_EQ(vantor::View.CurrentRow - vantor::View.CaretScreenRow,
              4 * vantor::View.LastScreenRow);
    EXPECT_EQ(bar->sliderPosition(), 4) << "the thumb stays under the mouse";
    bar->setSliderDown(false);
    EXPECT_EQ(bar->value(), 4);
}

TEST_F(DesktopOnQt, TheHorizontalScrollBarFollowsAndMovesTheSidewaysView) {
    std::string row;
    for (int i = 0; i < 22; ++i)
        row += "X" + std::to_string(100000000 + i); // 220 characters
    Open("part.nc", row + "\nN2\n");
    QScrollBar *bar = platform->HScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 256 - vantor::View.ScreenColumns);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(Text(), Qt::Key_End);
    EXPECT_GT(vantor::View.HScrollColumn, 0);
    EXPECT_EQ(bar->value(), vantor::View.HScrollColumn);
    bar->setSliderDown(true);
    bar->setSliderPosition(0);
    EXPECT_EQ(vantor::View.HScrollColumn, 0);
    bar->setSliderDown(false);
    EXPECT_EQ(bar->value(), 0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(vantor::View.HScrollColumn, vantor::View.ScreenColumns);
    EXPECT_EQ(bar->value(), vantor::View.ScreenColumns);
}

} // namespace
} // namespace vantor
