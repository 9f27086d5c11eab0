// Find and Find and Replace on the Qt desktop from the keyboard alone: Ctrl+F and Ctrl+H from
// the text widget, Tab and the arrows in the dialogs, Enter for the default button, Alt+letter
// for the step dialog's mnemonics, Esc to end.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "search/search.h"
#include "store/line_store.h"
#include "view/view.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Runs `act` on the dialog of resource `id` once it is the active modal widget, with the
// keyboard focus in its window.
std::shared_ptr<bool> WhenActiveDialog(int id, std::function<void(QWidget *)> act) {
    return WhenDialog(id, [act](QDialog *w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        act(w);
    });
}

// A key for the dialog; a mnemonic clicks its button a moment later, so wait until it closed.
void Press(QWidget *dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(dialog, key, modifiers);
    EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }))
        << "the key did not close dialog " << dialog->objectName().toStdString();
}

std::shared_ptr<bool> AnswerMessageBox(std::string *text) {
    return WhenModal<QMessageBox>([text](QMessageBox *box) {
        *text = box->text().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

QWidget *Focused() {
    QWidget *w = QApplication::activeModalWidget();
    return w ? w->focusWidget() : nullptr;
}

class SearchOnQt : public EditorOnQtTest {
  protected:
    void Open(const std::string &content) {
        std::string path = home + "/part.nc";
        std::ofstream(path, std::ios::binary) << content;
        ASSERT_EQ(StartEditor({path}), 1);
        QApplication::processEvents();
    }
    std::string Row(RowIndex row) { return std::string(ReadRowText(row).Text); }
};

TEST_F(SearchOnQt, CtrlHThenEnterThenAltAReplacesEveryMatch) {
    Open("G1 X1\nG1 Y1\nG1 Z1\n");
    std::string closing;
    std::shared_ptr<bool> step, box;
    RowIndex shownRow = -1;
    auto first = WhenActiveDialog(IDD_FIND_REPLACE, [&](QWidget *dialog) {
        QTest::keyClicks(Focused(), "g1");
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QTest::keyClicks(Focused(), "G01");
        step = WhenActiveDialog(IDD_REPLACE_STEP, [&](QWidget *stepDialog) {
            shownRow = vantor::View.CurrentRow;
            box = AnswerMessageBox(&closing);
            Press(stepDialog, Qt::Key_A, Qt::AltModifier); // "Replace &All"
        });
        Press(dialog, Qt::Key_Return); // "Find Next"
    });
    QTest::keyClick(View(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(*first);
    ASSERT_TRUE(step && *step);
    ASSERT_TRUE(box && *box);
    EXPECT_EQ(shownRow, 0);
    EXPECT_EQ(closing, "Find and Replace Complete");
    EXPECT_EQ(Row(0), "G01 X1");
    EXPECT_EQ(Row(1), "G01 Y1");
    EXPECT_EQ(Row(2), "G01 Z1");
}

TEST_F(SearchOnQt, StepMnemonicsAndEscape) {
    Open("G1 G1 G1 G1\n");
    std::vector<int> columns;
    std::shared_ptr<bool> last;
    // Alt+R replaces, Alt+F passes over, Enter is "&Replace", Esc ends like "&Done".
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_R, Qt::AltModifier},
        {Qt::Key_F, Qt::AltModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier}};
    std::function<void(size_t)> answer = [&](size_t i) {
        last = WhenActiveDialog(IDD_REPLACE_STEP, [&, i](QWidget *stepDialog) {
            columns.push_back(vantor::View.CaretColumn);
            Press(stepDialog, keys[i].first, keys[i].second);
            if (i + 1 < keys.size())
                answer(i + 1); // the next step dialog opens once this one has returned
        });
    };
    auto first = WhenActiveDialog(IDD_FIND_REPLACE, [&](QWidget *dialog) {
        QTest::keyClicks(Focused(), "G1");
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QTest::keyClicks(Focused(), "G01");
        answer(0);
        Press(dialog, Qt::Key_Return);
    });
    QTest::keyClick(View(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(*first);
    ASSERT_TRUE(last && *last);
    EXPECT_EQ(columns, (std::vector<int>{0, 4, 7, 11}));
    EXPECT_EQ(Row(0), "G01 G1 G01 G1");
    EXPECT_EQ(Store.Modified, 1);
}

TEST_F(SearchOnQt, CtrlFWithTheArrowOnUpSearchesUpward) {
    Open("X1 A\nX1 B\nX1 C\n");
    std::vector<RowIndex> rows;
    std::shared_ptr<bool> second;
    // Three matches: "Find Next" twice, then Esc.
    std::function<void(int)> answer = [&](int i) {
        second = WhenActiveDialog(IDD_FIND_STEP, [&, i](QWidget *stepDialog) {
            rows.push_back(vantor::View.CurrentRow);
            Press(stepDialog, i < 2 ? Qt::Key_Return : Qt::Key_Escape);
            if (i < 2)
                answer(i + 1);
        });
    };
    auto first = WhenActiveDialog(IDD_FIND, [&](QWidget *dialog) {
        QTest::keyClicks(Focused(), "x1");
        QTest::keyClick(Focused(), Qt::Key_Tab);  // to the direction, "Down" ticked
        QTest::keyClick(Focused(), Qt::Key_Down); // the arrow ticks "Up"
        answer(0);
        Press(dialog, Qt::Key_Return); // "Find"
    });
    QTest::keyClick(View(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(*first);
    ASSERT_TRUE(second && *second);
    EXPECT_EQ(rows, (std::vector<RowIndex>{0, 2, 1}));
}

} // namespace
} // namespace vantor
