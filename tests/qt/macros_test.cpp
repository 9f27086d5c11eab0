// Macros on the Qt desktop: a recording made with real key events holds the editor's own key
// and character codes; the Record dialog's list fills the name; the continuous run replays on
// its timer while the window paints, and Esc stops it.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "macros/macros.h"
#include "store/line_store.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantor {
namespace {

namespace fs = std::filesystem;

class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class MacrosOnQt : public EditorOnQtTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("VANTOR_HOME", home_.path().toLocal8Bit()); // its macros are in MACROS here
        ASSERT_NO_FATAL_FAILURE(EditorOnQtTest::SetUp());
        std::ofstream(home + "/part.nc") << "N10 X1\nN20 X2\nN30 X3\n";
        ASSERT_EQ(StartEditor({home + "/part.nc"}), 1);
        QApplication::processEvents();
    }

    std::string MacroBytes() const {
        std::ifstream in(home + "/MACROS/MACRO.001", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(MacrosOnQt, RecordWithRealKeysThenRunContinuouslyUntilEsc) {
    auto named = WhenDialog(IDD_RECORD_MACRO, [](QDialog *d) {
        QTest::keyClicks(d->findChild<QLineEdit *>("control100"), "twoA");
        QTest::keyClick(d->findChild<QLineEdit *>("control100"), Qt::Key_Return);
    });
    platform->MenuAction(IDM_RECORD_MACRO)->trigger();
    ASSERT_TRUE(*named);
    EXPECT_EQ(platform->StatusField(STATUS_MESSAGE), "Macro Record On...");
    EXPECT_FALSE(platform->IsMenuItemEnabled(IDM_PLAY_MACRO));
    QTest::keyClicks(View(), "Aa");
    platform->MenuAction(IDM_END_RECORD)->trigger();
    EXPECT_EQ(Macros.MacroRecording, 0);

    // The codes of the editor's own messages, whatever the desktop's key codes are.
    const std::string bytes = MacroBytes();
    ASSERT_EQ(bytes.size(), 12036u);
    EXPECT_EQ(std::string(bytes.c_str()), "twoA");
    const unsigned char expected[][4] = {
        {0x00, 0x01, 'A', 0}, {0x02, 0x01, 'A', 0}, {0x01, 0x01, 'A', 0},
        {0x00, 0x01, 'A', 0}, {0x02, 0x01, 'a', 0}, {0x01, 0x01, 'A', 0},
    };
    ASSERT_EQ(static_cast<unsigned char>(bytes[34]), 6);
    for (int i = 0; i < 6; ++i) {
        const unsigned char *e =
            reinterpret_cast<const unsigned char *>(bytes.data()) + 36 + 12 * i;
        EXPECT_EQ(e[0], expected[i][0]) << i;
        EXPECT_EQ(e[1], expected[i][1]) << i;
        EXPECT_EQ(e[4], expected[i][2]) << i;
        EXPECT_EQ(e[8], 1) << "repeat count " << i;
    }

    PaintCounter counter;
    View()->installEventFilter(&counter);
    std::string rowWhileRunning;
    int paintsWhileRunning = 0;
    auto running = WhenDialog(IDD_RUN_MACRO, [&](QDialog *d) {
        const int before = counter.paints;
        QTest::qWait(300);
        rowWhileRunning =
            Store.PendingRow == 0 ? std::string(PendingText()) : std::string(ReadRowText(0).Text);
        paintsWhileRunning = counter.paints - before;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    int firstSelected = -1;
    auto chosen = WhenDialog(IDD_PLAY_MACRO, [&](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("control101");
        firstSelected = list->currentRow();
        d->findChild<QPushButton *>("control102")->click();
    });
    QTest::keyClick(View(), Qt::Key_F8);
    ASSERT_TRUE(*chosen);
    ASSERT_TRUE(*running);
    View()->removeEventFilter(&counter);
    EXPECT_EQ(firstSelected, 0);
    // Each replay types "Aa" at the caret; the row never moves, so only Esc ended the run.
    EXPECT_GE(rowWhileRunning.size(), std::string("AaAaAaN10 X1").size()) << rowWhileRunning;
    EXPECT_EQ(rowWhileRunning.substr(rowWhileRunning.size() - 6), "N10 X1");
    EXPECT_GT(paintsWhileRunning, 0) << "the window painted while the macro ran";
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(MacrosOnQt, ChoosingANameInTheListFillsTheFieldAndAsksBeforeOverwriting) {
    for (const char *name : {"first", "second"}) {
        auto named = WhenDialog(IDD_RECORD_MACRO, [name](QDialog *d) {
            QTest::keyClicks(d->findChild<QLineEdit *>("control100"), name);
            QTest::keyClick(d->findChild<QLineEdit *>("control100"), Qt::Key_Return);
        });
        platform->MenuAction(IDM_RECORD_MACRO)->trigger();
        ASSERT_TRUE(*named);
        platform->MenuAction(IDM_END_RECORD)->trigger();
    }
    const std::string second = Macros.MacroList[1].Name;
    std::string field, question, typedKept;
    auto chosen = WhenDialog(IDD_RECORD_MACRO, [&](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("control102");
        ASSERT_EQ(list->count(), 2);
        // Passing through the list on the way to a button leaves a typed name alone.
        QTest::keyClicks(d->findChild<QLineEdit *>("control100"), "fresh");
        QTest::keyClick(d->findChild<QLineEdit *>("control100"), Qt::Key_Tab);
        typedKept = d->findChild<QLineEdit *>("control100")->text().toStdString();
        QRect at = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        field = d->findChild<QLineEdit *>("control100")->text().toStdString();
        auto asked = WhenModal<QMessageBox>([&](QMessageBox *box) {
            question = box->text().toStdString();
            QTest::keyClick(box, Qt::Key_Y);
        });
        d->findChild<QPushButton *>("control154")->click();
        EXPECT_TRUE(*asked);
    });
    platform->MenuAction(IDM_RECORD_MACRO)->trigger();
    ASSERT_TRUE(*chosen);
    EXPECT_EQ(typedKept, "fresh");
    EXPECT_EQ(field, second);
    EXPECT_EQ(question, "Overwrite " + second + " with new macro?");
    EXPECT_EQ(Macros.MacroRecording, 1);
    EXPECT_EQ(Macros.MacroCurrent, 1);
}

} // namespace
} // namespace vantor
