// Program Info on the real Qt platform: Ctrl+I opens it, and a problem chosen in its list by a
// double click or by Enter puts the caret on the problem's row.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "resources/motion_dialog_ids.h"
#include "resources/resources.h"
#include "view/view.h"

#include <QDialog>
#include <QListWidget>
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

    // Ctrl+I, then `choose` on the problems list once its one problem is shown.
    void ChooseProblem(std::function<void(QListWidget *)> choose) {
        int listed = 0;
        auto shown = WhenDialog(IDD_PROGRAM_INFO, [&](QDialog *d) {
            auto *problems =
                d->findChild<QListWidget *>(QString("control%1").arg(IDC_INFO_PROBLEMS));
            ASSERT_TRUE(problems);
            for (int wait = 0; wait < 100 && problems->count() == 0; ++wait)
                QTest::qWait(20);
            listed = problems->count();
            if (listed == 0) {
                d->reject();
                return;
            }
            choose(problems);
            QTest::qWait(50);
            if (d->isVisible())
                d->reject();
        });
        QTest::keyClick(View(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_TRUE(*shown);
        EXPECT_EQ(listed, 1);
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
};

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
