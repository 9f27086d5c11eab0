// The Set Colors dialog on the offscreen desktop: swatches in exactly the palette colours with
// their names, the whole dialog used from the keyboard, and the sample it paints.
#include "tests/qt/qt_test_support.h"

#include "colors/color_dialog.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "platform/dialog_library.h"
#include "platform/qt/qt_support.h"
#include "resources/color_resources.h"

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace vantor {
namespace {

using ColorDialogOnQt = QtPlatformTest;

int saves = 0;
int CountingSave() {
    ++saves;
    return 0;
}

QWidget *Focused() {
    QWidget *window = QApplication::activeModalWidget();
    return window ? window->focusWidget() : nullptr;
}

std::string FocusName() {
    QWidget *w = Focused();
    return w ? w->objectName().toStdString() : "";
}

QPushButton *Swatch(QDialog *dialog, int n) {
    return dialog->findChild<QPushButton *>(QString("control%1").arg(IDC_SWATCH_FIRST + n - 1));
}

void PressIn(QDialog *dialog, Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(Focused() ? Focused() : dialog, key);
}

TEST_F(ColorDialogOnQt, SwatchIconsAreDrawnInExactlyThePaletteColours) {
    for (int n = 1; n <= kSwatchCount; ++n) {
        for (QSize size : {QSize(9, 6), QSize(16, 12), QSize(40, 28)}) {
            QImage image = IconPixmap("COL" + std::to_string(n), size).toImage();
            ASSERT_EQ(image.size(), size);
            // Every pixel inside the outline is the palette colour, with nothing blended in.
            for (int y = 1; y < size.height() - 1; ++y)
                for (int x = 1; x < size.width() - 1; ++x)
                    ASSERT_EQ(image.pixelColor(x, y), ToQColor(ColorPalette[n - 1]))
                        << "COL" << n << " at " << x << "," << y << " of " << size.width();
        }
    }
    EXPECT_EQ(ToQColor(ColorPalette[4]), QColor(255, 0, 0)) << "swatch 5 is red";
    EXPECT_EQ(ToQColor(ColorPalette[12]), QColor(0, 0, 255)) << "swatch 13 is blue";
}

TEST_F(ColorDialogOnQt, UsedFromTheKeyboardAloneWithNamedSwatches) {
    for (ColorRecord &r : MutableColorTable)
        r = ColorRecord();
    saves = 0;
    std::vector<std::string> names, tips, focus;
    std::string entry, afterTabs;
    bool ranToEnd = false;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Choose Variable Color");
        auto *list = dialog->findChild<QListWidget *>(QString("control%1").arg(IDC_COLOR_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 28);
        EXPECT_EQ(list->currentRow(), 0);
        for (int n = 1; n <= kSwatchCount; ++n) {
            QPushButton *b = Swatch(dialog, n);
            ASSERT_NE(b, nullptr) << n;
            names.push_back(b->accessibleName().toStdString());
            tips.push_back(b->toolTip().toStdString());
            QImage icon = b->icon().pixmap(b->iconSize()).toImage();
            EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2),
                      ToQColor(ColorPalette[n - 1]))
                << n;
            EXPECT_FALSE(b->autoDefault()) << "Enter stays with OK";
        }
        focus.push_back(FocusName());
        // The list by its first letters and arrows.
        QTest::keyClicks(Focused(), "X");
        entry = list->currentItem()->text().toStdString();
        PressIn(dialog, Qt::Key_Down);
        PressIn(dialog, Qt::Key_Up);
        EXPECT_EQ(ColorDialog.SelectedEntry, 'X' - 'A');
        // Tab to the red swatch (the fifth), Space chooses it.
        PressIn(dialog, Qt::Key_Tab, 5);
        focus.push_back(FocusName());
        QPushButton *red = Swatch(dialog, 5);
        QImage framed = red->grab().toImage();
        PressIn(dialog, Qt::Key_Tab);
        QImage unframed = red->grab().toImage();
        EXPECT_NE(framed, unframed) << "the focus frame shows on the swatch";
        PressIn(dialog, Qt::Key_Backtab);
        PressIn(dialog, Qt::Key_Space);
        // On to Include Numbers past the other eleven swatches; Space ticks it.
        PressIn(dialog, Qt::Key_Tab, 12);
        afterTabs = FocusName();
        PressIn(dialog, Qt::Key_Space);
        EXPECT_TRUE(dialog->findChild<QCheckBox *>()->isChecked());
        ranToEnd = true;
        PressIn(dialog, Qt::Key_Return);
    });
    int code = RunColorDialog(CountingSave);
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(ranToEnd);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(saves, 1) << "OK saves";
    EXPECT_EQ(entry, "X..");
    EXPECT_EQ(focus, (std::vector<std::string>{"control101", "control114"}));
    EXPECT_EQ(afterTabs, "control102");
    EXPECT_EQ(ColorTable['X' - 'A'].Color, 0x0000FFu);
    EXPECT_EQ(ColorTable['X' - 'A'].IncludeNumbers, 1);
    std::vector<std::string> expectedNames(std::begin(kSwatchColorNames),
                                           std::end(kSwatchColorNames));
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(names[4], "Red");
    EXPECT_EQ(tips[4], "Red (255, 0, 0)");
    EXPECT_EQ(tips[12], "Blue (0, 0, 255)");
}

TEST_F(ColorDialogOnQt, EscIsCancelAndSavesNothing) {
    saves = 0;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        PressIn(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(RunColorDialog(CountingSave), IDCANCEL);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(saves, 0);
}

// The sample is painted whenever its area is: grey cells, the letter in its colour, the rest
// black without Include Numbers.
TEST_F(ColorDialogOnQt, TheSampleIsPaintedOnEveryRepaint) {
    for (ColorRecord &r : MutableColorTable)
        r = ColorRecord();
    MutableColorTable[0] = {0x0000FF, 0, 0}; // A red, its numbers black
    const int cw = platform->FontCellWidth(), ch = platform->FontCellHeight();
    std::vector<QImage> shots;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        QWidget *area = dialog->findChild<QWidget *>(QString("control%1").arg(IDC_SAMPLE));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->accessibleName().toStdString(), "Sample Display");
        shots.push_back(area->grab().toImage());
        area->repaint();
        shots.push_back(area->grab().toImage());
        PressIn(dialog, Qt::Key_Escape);
    });
    RunColorDialog(CountingSave);
    ASSERT_TRUE(*ran);
    ASSERT_EQ(shots.size(), 2u);
    for (const QImage &shot : shots) {
        const int y = ch / 8;
        auto count = [&](int fromCell, int cells, QColor color) {
            int n = 0;
            for (int x = fromCell * cw; x < (fromCell + cells) * cw; ++x)
                for (int yy = y; yy < y + ch; ++yy)
                    n += shot.pixelColor(x, yy) == color;
            return n;
        };
        EXPECT_GT(count(2, 9, QColor(192, 192, 192)), 9 * cw * ch / 2) << "light grey cells";
        EXPECT_GT(count(2, 1, QColor(255, 0, 0)), 0) << "a red A";
        EXPECT_EQ(count(3, 8, QColor(255, 0, 0)), 0) << "no red in the digits";
        EXPECT_GT(count(3, 8, QColor(0, 0, 0)), 0) << "black digits";
    }
    EXPECT_EQ(shots[0], shots[1]);
}

} // namespace
} // namespace vantor
