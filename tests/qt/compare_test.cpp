// The compare on the real Qt platform: the command line's --diff and --print-compare (its PDF
// read back with pdftotext), and the COMPARE FILES dialog and Compare Results screen worked
// from the keyboard alone, the markers painted in their colours.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "compare/ui/compare_dialogs.h"
#include "store/line_store.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <sstream>

namespace vantor {
namespace {

namespace fs = std::filesystem;

std::string Lines(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n)
        text += "N" + std::to_string(n) + " G01 X" + std::to_string(n) + "\n";
    return text;
}

class CompareCommandLine : public ProgramInDirTest {
  protected:
    // The PDF's text lines as pdftotext lays them out at 8 points, trailing blanks and empty
    // lines dropped, the page margin taken off.
    int pageNumbers = 0; // the page numbers PdfLines has seen
    std::vector<std::string> PdfLines(const std::string &pdf) {
        QProcess p;
        p.start("pdftotext", {"-layout", "-fixed", "4.8", QString::fromStdString(pdf), "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        std::istringstream in(p.readAllStandardOutput().toStdString());
        std::vector<std::string> lines;
        size_t margin = std::string::npos;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] == '\f')
                line.erase(0, 1);
            size_t end = line.find_last_not_of(' ');
            if (end == std::string::npos)
                continue;
            line.resize(end + 1);
            // The page number at each page's foot is counted, not kept.
            if (line.substr(line.find_first_not_of(' ')).rfind("Page ", 0) == 0 &&
                line.find(" of ") != std::string::npos) {
                ++pageNumbers;
                continue;
            }
            margin = std::min(margin, line.find_first_not_of(' '));
            lines.push_back(line);
        }
        for (std::string &line : lines)
            line.erase(0, std::min(margin, line.find_first_not_of(' ')));
        return lines;
    }
    // A report line as pdftotext shows it: each text in 36 columns around the marker.
    static std::string ReportLine(std::string left, const std::string &marker,
                                  const std::string &right) {
        left.resize(36, ' ');
        return left + marker + right;
    }
    // A printed line of the report: before each file's part the number of its line, in the
    // two columns that lines up to 99 take, and a blank; none for a line the file has not.
    static std::string PrintedLine(int one, const std::string &left, const std::string &marker,
                                   int two, const std::string &right) {
        auto number = [](int n) {
            std::string text = n > 0 ? std::to_string(n) : "";
            return std::string(2 - text.size(), ' ') + text + " ";
        };
        std::string line = number(one) + ReportLine(left, marker, "");
        return right.empty() ? line : line + number(two) + right;
    }
};

TEST_F(CompareCommandLine, DiffWritesTheReportAndEndsWithWhetherTheFilesDiffer) {
    WriteAll(Path("one.nc"), Lines(1, 3));
    WriteAll(Path("two.nc"), "N1 G01 X1\nN2 CHANGED\nN3 G01 X3\n");
    WriteAll(Path("same.nc"), Lines(1, 3));
    ASSERT_EQ(Run({"--diff", "two.nc", "one.nc", "--differences-only"}), 1) << err;
    std::string expected = ReportLine("N2 G01 X2", "<MOD> ", "N2 CHANGED");
    expected.resize(78, ' ');
    EXPECT_NE(out.find("\n\n\n" + expected + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("<===>"), std::string::npos);
    EXPECT_EQ(Run({"--diff", "same.nc", "one.nc"}), 0) << err;
    EXPECT_EQ(Run({"--diff", "missing.nc", "one.nc"}), 2);
    EXPECT_NE(err.find("missing.nc"), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
}

TEST_F(CompareCommandLine, PrintCompareWritesTheReportIntoAPdfAllOrTheDifferencesOnly) {
    if (!HavePdfToText())
        GTEST_SKIP() << "needs pdftotext (poppler-utils)";
    WriteAll(Path("one.nc"), Lines(1, 60));
    std::string two = Lines(1, 9) + "N10 CHANGED\n" + Lines(11, 50) + Lines(52, 60);
    WriteAll(Path("two.nc"), two);
    ASSERT_EQ(Run({"--print-compare", "two.nc", "one.nc", "--pdf", "all.pdf"}), 0) << err;
    std::vector<std::string> all = PdfLines(Path("all.pdf"));
    EXPECT_EQ(pageNumbers, 1) << "one page, with its number";
    ASSERT_EQ(all.size(), 1u + 60u);
    // The heading's names stay over the texts, past the numbers' columns.
    EXPECT_EQ(all[0], "     one.nc" + std::string(45 - 2 - 6 + 3, ' ') + "two.nc");
    EXPECT_EQ(all[1], PrintedLine(1, "N1 G01 X1", "<===> ", 1, "N1 G01 X1"));
    EXPECT_EQ(all[10], PrintedLine(10, "N10 G01 X10", "<MOD> ", 10, "N10 CHANGED"));
    EXPECT_EQ(all[51], PrintedLine(51, "N51 G01 X51", "<-INS", 0, ""));
    EXPECT_EQ(all.back(), PrintedLine(60, "N60 G01 X60", "<===> ", 59, "N60 G01 X60"));

    ASSERT_EQ(Run({"--print-compare", "two.nc", "one.nc", "--pdf", "diff.pdf", "--differences-only",
                   "--look-ahead", "5", "--ignore-spaces"}),
              0)
        << err;
    EXPECT_EQ(PdfLines(Path("diff.pdf")), (std::vector<std::string>{all[0], all[10], all[51]}));
}

TEST_F(CompareCommandLine, PrintCompareTroubleEndsWith2AndLeavesNoPdf) {
    WriteAll(Path("one.nc"), Lines(1, 3));
    WriteAll(Path("two.nc"), Lines(1, 4));
    struct Case {
        QStringList args;
        std::string says;
    };
    const Case cases[] = {
        {{"--print-compare", "missing.nc", "one.nc", "--pdf", "out.pdf"}, "missing.nc"},
        {{"--print-compare", "two.nc", "one.nc", "--pdf", "nowhere/out.pdf"}, "nowhere/out.pdf"},
        {{"--print-compare", "two.nc", "one.nc", "--pdf", "out.pdf", "--look-ahead", "100"},
         "--look-ahead"},
        {{"--print-compare", "two.nc", "--pdf", "out.pdf"}, "two files"},
        {{"--print-compare", "two.nc", "one.nc"}, "--pdf"},
        {{"--print-compare", "two.nc", "one.nc", "--pdf", "out.pdf", "--all"}, "--all"},
    };
    const std::vector<std::string> before = Names();
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args.join(' ').toStdString();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(Names(), before) << c.args.join(' ').toStdString();
    }
}

TEST_F(CompareCommandLine, HelpListsDiffAndPrintCompare) {
    ASSERT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.find("vantor --diff FILE2 FILE1 [--look-ahead N] [--ignore-spaces] "
                       "[--differences-only]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("vantor --print-compare FILE2 FILE1 --pdf OUT.pdf [--differences-only]"),
              std::string::npos);
}

// ---- the dialogs on the Qt platform ------------------------------------------------------

class CompareOnQt : public EditorOnQtTest {
  protected:
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        QTest::qWait(50);
    }
};

TEST_F(CompareOnQt, CompareAndResultsWorkFromTheKeyboardWithTheMarkersInColour) {
    WriteAll(home + "/one.nc", Lines(1, 40));
    WriteAll(home + "/two.nc",
             Lines(1, 4) + "N5 CHANGED\n" + Lines(6, 30) + "N31 CHANGED\n" + Lines(32, 40));
    ASSERT_EQ(StartEditor({}), 1);
    std::string lookAheadShown;
    bool fewestGreyed = false;
    auto compared = WhenDialog(IDD_COMPARE_FILES, [&](QDialog *d) {
        // Fewest changes is on and greys the look-ahead; a click turns it off, Alt+L goes to
        // the field, whose text is all selected: typing replaces it, and 0 puts 20 back.
        auto *edit = d->findChild<QLineEdit *>("control101");
        auto *fewest = d->findChild<QCheckBox *>("control107");
        ASSERT_TRUE(edit && fewest);
        fewestGreyed = fewest->isChecked() && !edit->isEnabled();
        fewest->click();
        Key(Qt::Key_L, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, "0");
        lookAheadShown = edit->text().toStdString();
        edit->selectAll();
        QTest::keyClicks(edit, "7");
        Key(Qt::Key_Return); // Compare is the default button
    });
    RecordIndex selectedAfterDowns = -1, afterSearch = -1;
    bool scrollBarFocused = false;
    int greenPixels = 0;
    auto shown = WhenDialog(IDD_COMPARE_RESULTS, [&](QDialog *d) {
        QTest::qWait(100);
        scrollBarFocused = qobject_cast<QScrollBar *>(QApplication::focusWidget()) != nullptr;
        QImage image = d->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor c = image.pixelColor(x, y);
                    c.green() > 150 && c.red() < 80 && c.blue() < 80)
                    ++greenPixels;
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        selectedAfterDowns = CompareUi.SelectedRecord;
        Key(Qt::Key_F, Qt::AltModifier); // SEARCH FWD
        QTest::qWait(300);
        Key(Qt::Key_F, Qt::AltModifier);
        QTest::qWait(300);
        afterSearch = CompareUi.SelectedRecord;
        Key(Qt::Key_Escape); // EXIT
    });
    RunCompareSession(kMainWindow, "one.nc", "two.nc", "one.nc", "two.nc");
    ASSERT_TRUE(*compared);
    ASSERT_TRUE(*shown);
    EXPECT_TRUE(fewestGreyed);
    EXPECT_EQ(lookAheadShown, "20");
    EXPECT_FALSE(Compare.FewestChanges);
    EXPECT_EQ(Compare.LookAhead, 7);
    EXPECT_TRUE(scrollBarFocused);
    EXPECT_GT(greenPixels, 20); // the MOD marker on the first page, nothing else green
    EXPECT_EQ(selectedAfterDowns, 3);
    EXPECT_EQ(afterSearch, 30);
}

TEST_F(CompareOnQt, ResultsFillTheMainWindowFollowItsSizeAndTheBarGoesToADifference) {
    WriteAll(home + "/one.nc", Lines(1, 300));
    WriteAll(home + "/two.nc", Lines(1, 249) + "N250 CHANGED\n" + Lines(251, 300));
    ASSERT_EQ(StartEditor({}), 1);
    auto compared = WhenDialog(IDD_COMPARE_FILES, [](QDialog *) { Key(Qt::Key_Return); });
    QSize mainSize, shownSize, paneBefore, paneAfter;
    bool resizable = false;
    int rowsBefore = 0, rowsAfter = 0;
    RecordIndex afterClick = -1, afterF8 = -1, afterShiftF8 = -1;
    auto shown = WhenDialog(IDD_COMPARE_RESULTS, [&](QDialog *d) {
        QTest::qWait(100);
        mainSize = View()->window()->size();
        shownSize = d->size();
        resizable = d->minimumSize() != d->maximumSize();
        QWidget *pane = d->findChild<QWidget *>("control127");
        QWidget *map = d->findChild<QWidget *>("control162");
        ASSERT_TRUE(pane && map);
        paneBefore = pane->size();
        rowsBefore = CompareUi.PageRows;
        d->resize(d->width() + 200, d->height() + 160);
        QTest::qWait(100);
        paneAfter = pane->size();
        rowsAfter = CompareUi.PageRows;
        // A click on the bar where record 249 lies.
        QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier,
                          QPoint(map->width() / 2, 249 * map->height() / 300));
        QTest::qWait(50);
        afterClick = CompareUi.SelectedRecord;
        Key(Qt::Key_Home);
        Key(Qt::Key_F8);
        afterF8 = CompareUi.SelectedRecord;
        Key(Qt::Key_End);
        Key(Qt::Key_F8, Qt::ShiftModifier);
        afterShiftF8 = CompareUi.SelectedRecord;
        Key(Qt::Key_Escape);
    });
    RunCompareSession(kMainWindow, "one.nc", "two.nc", "one.nc", "two.nc");
    ASSERT_TRUE(*compared);
    ASSERT_TRUE(*shown);
    EXPECT_TRUE(resizable);
    EXPECT_EQ(shownSize, mainSize);
    EXPECT_EQ(paneAfter.width(), paneBefore.width() + 200);
    EXPECT_EQ(paneAfter.height(), paneBefore.height() + 160);
    EXPECT_GT(rowsAfter, rowsBefore);
    EXPECT_EQ(afterClick, 249);
    EXPECT_EQ(afterF8, 249);
    EXPECT_EQ(afterShiftF8, 249);
}

} // namespace
} // namespace vantor
