// Program Info on the real Qt platform: Ctrl+I opens it beside the editor (not modal: the
// editor takes its keys while it is open), and a problem chosen in its list by a double click
// or by Enter puts the caret on the problem's row.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "resources/motion_dialog_ids.h"
#include "resources/resources.h"
#include "store/line_store.h"
#include "view/view.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <fstream>

namespace vantor {
namespace {

class ProgramInfoOnQt : public EditorOnQtTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("VANTOR_HOME", home_.path().toLocal8Bit()); // MACHINE.INI is made here
        ASSERT_NO_FATAL_FAILURE(EditorOnQtTest::SetUp());
        // Row 5 feeds with no feed rate set.
        std::ofstream(home + "/part.ngc") << "G21\nG0 X0\nG0 X1\nG0 X2\nG1 X5\nM30\n";
        ASSERT_EQ(StartEditor({home + "/part.ngc"}), 1);
        QApplication::processEvents();
    }

    // Ctrl+I: the window, once its one problem is listed.
    QDialog *OpenInfo() {
        QTest::keyClick(View(), Qt::Key_I, Qt::ControlModifier);
        QDialog *d = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QString("dialog%1").arg(IDD_PROGRAM_INFO) && w->isVisible())
                d = qobject_cast<QDialog *>(w);
        EXPECT_TRUE(d);
        if (!d)
            return nullptr;
        EXPECT_FALSE(d->isModal());
        EXPECT_FALSE(QApplication::activeModalWidget());
        QListWidget *problems = Problems(d);
        for (int wait = 0; wait < 100 && problems && problems->count() == 0; ++wait)
            QTest::qWait(20);
        EXPECT_EQ(problems ? problems->count() : 0, 1);
        return d;
    }
    static QListWidget *Problems(QDialog *d) {
        return d->findChild<QListWidget *>(QString("control%1").arg(IDC_INFO_PROBLEMS));
    }

    // Ctrl+I, then `choose` on the problems list; the window stays open beside the editor.
    void ChooseProblem(std::function<void(QListWidget *)> choose) {
        QDialog *d = OpenInfo();
        ASSERT_TRUE(d);
        choose(Problems(d));
        QTest::qWait(50);
        EXPECT_TRUE(d->isVisible());
        d->reject();
        QApplication::processEvents();
        EXPECT_FALSE(d->isVisible());
    }
};

// With the window open, a key typed in the editor reaches the text.
TEST_F(ProgramInfoOnQt, TheEditorTakesKeysWhileTheWindowIsOpen) {
    QPointer<QDialog> d = OpenInfo();
    ASSERT_TRUE(d);
    View()->activateWindow();
    View()->setFocus();
    QTest::keyClicks(View(), "N5 ");
    QApplication::processEvents();
    EXPECT_EQ(Store.PendingRow, 0);
    EXPECT_EQ(std::string(PendingText()), "N5 G21");
    EXPECT_TRUE(d && d->isVisible());
    if (d)
        d->reject();
}

TEST_F(ProgramInfoOnQt, ADoubleClickedProblemPutsTheCaretOnItsRow) {
    ASSERT_EQ(vantor::View.CurrentRow, 0);
    ChooseProblem([](QListWidget *problems) {
        QRect item = problems->visualItemRect(problems->item(0));
        // A double click is a click and then the second press, as a user's is.
        QTest::mouseClick(problems->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        QTest::mouseDClick(problems->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    });
    EXPECT_EQ(vantor::View.CurrentRow, 4);
}

TEST_F(ProgramInfoOnQt, EnterOnTheChosenProblemPutsTheCaretOnItsRow) {
    ASSERT_EQ(vantor::View.CurrentRow, 0);
    ChooseProblem([](QListWidget *problems) {
        problems->setFocus();
        problems->setCurrentRow(0);
        QTest::keyClick(problems, Qt::Key_Return);
    });
    EXPECT_EQ(vantor::View.CurrentRow, 4);
}

} // namespace
} // namespace vantor
