// Printing through the real Qt print path into PDF files, read back with pdftotext: the
// command line's print mode, and the Print command with Qt's print dialog answered.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "print/print.h"
#include "store/line_store.h"
#include "view/view.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

std::string Rows(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i) + ".5 Y-2\n";
    return text;
}

std::string RowText(int row) {
    return "N" + std::to_string((row + 1) * 10) + " G01 X" + std::to_string(row + 1) + ".5 Y-2";
}

// The text of each page of a PDF as pdftotext lays it out for a fixed pitch of `pitch` points
// (about 0.6 of the point size for the fixed-pitch fonts), lines without the page margin and
// without trailing blanks, empty lines dropped.
std::vector<std::vector<std::string>> PdfPages(const std::string &pdf, double pitch = 5.4) {
    QProcess p;
    p.start("pdftotext",
            {"-layout", "-fixed", QString::number(pitch), QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    const std::string text = p.readAllStandardOutput().toStdString();
    std::vector<std::vector<std::string>> pages(1);
    size_t margin = std::string::npos;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '\f') {
            line.erase(0, 1);
            pages.emplace_back();
        }
        size_t end = line.find_last_not_of(' ');
        if (end == std::string::npos)
            continue;
        line.resize(end + 1);
        if (margin == std::string::npos)
            margin = line.find_first_not_of(' ');
        pages.back().push_back(line.substr(std::min(margin, line.find_first_not_of(' '))));
    }
    while (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

// The pages without their last line, the page number, once it is checked: "Page N of M" on
// every page, at the right.
std::vector<std::vector<std::string>> Bodies(std::vector<std::vector<std::string>> pages) {
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_FALSE(pages[p].empty());
        if (pages[p].empty())
            continue;
        const std::string foot = pages[p].back();
        const std::string number =
            "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size());
        EXPECT_EQ(foot.substr(foot.find_first_not_of(' ')), number) << "page " << p + 1;
        EXPECT_GT(foot.find_first_not_of(' '), 40u) << "at the right";
        pages[p].pop_back();
    }
    return pages;
}

class PrintCommandLine : public ProgramInDirTest {
  protected:
    void SetUp() override {
        if (!HavePdfToText())
            GTEST_SKIP() << "needs pdftotext (poppler-utils)";
        ProgramInDirTest::SetUp();
    }
};

TEST_F(PrintCommandLine, PdfPagesAreFilledWithRowsAndEachHasItsNumber) {
    WriteAll(Path("part.nc"), Rows(300));
    ASSERT_EQ(Run({"--print", "part.nc", "--pdf", "part.pdf"}), 0) << err;
    auto pages = Bodies(PdfPages(Path("part.pdf")));
    ASSERT_GE(pages.size(), 4u);
    EXPECT_EQ(pages[0][0], Path("part.nc"));
    // A4 or Letter less 15 mm margins holds more than 62 lines of 9 points, and every full
    // page as many as the next.
    EXPECT_GT(pages[1].size(), 62u);
    EXPECT_EQ(pages[1].size(), pages[2].size());
    EXPECT_LT(pages[0].size(), pages[1].size()) << "the header takes room of page one";
    std::vector<std::string> rows(pages[0].begin() + 1, pages[0].end());
    for (size_t p = 1; p < pages.size(); ++p)
        rows.insert(rows.end(), pages[p].begin(), pages[p].end());
    ASSERT_EQ(rows.size(), 300u); // the empty final row is an empty line
    for (int r = 0; r < 300; ++r)
        EXPECT_EQ(rows[static_cast<size_t>(r)], RowText(r));
}

TEST_F(PrintCommandLine, RowsAndTheNcLayoutAreThoseTheDialogsWouldPrint) {
    WriteAll(Path("part.nc"), "N10G1\nG01X1.0Y2\n(AB CD)X1\nG01X1.0000Y2\nn5g1\n");
    ASSERT_EQ(Run({"--print", "part.nc", "--pdf", "nc.pdf", "--nc-layout"}), 0) << err;
    EXPECT_EQ(
        Bodies(PdfPages(Path("nc.pdf"))),
        (std::vector<std::vector<std::string>>{{Path("part.nc"), "N10  G1", "G01  X1.0 Y2",
                                                "(AB CD)   X1", "G01  X1.0000   Y2", "n5   g1"}}));
    ASSERT_EQ(Run({"--print", "part.nc", "--rows", "2-3", "--pdf", "rows.pdf"}), 0) << err;
    EXPECT_EQ(Bodies(PdfPages(Path("rows.pdf"))),
              (std::vector<std::vector<std::string>>{{Path("part.nc"), "G01X1.0Y2", "(AB CD)X1"}}));
}

// The PDF holds the characters of a UTF-8 file in a font it embeds: a no-break space is a
// blank, and a character no font has is the visible replacement, never left out.
TEST_F(PrintCommandLine, AUtf8FilePrintsItsCharactersAndAReplacementForWhatNoFontHas) {
    WriteAll(Path("utf8.nc"), "(\u00C9BAUCHE \u00D812)\n; \u0424\u0440\u0435\u0437\u0430\u00A0"
                              "10\n(\uA500 \U0001D11E)\nT1 (\u00B5m 90\u00B0)\n");
    ASSERT_EQ(Run({"--print", "utf8.nc", "--pdf", "utf8.pdf"}), 0) << err;
    EXPECT_EQ(
        Bodies(PdfPages(Path("utf8.pdf"))),
        (std::vector<std::vector<std::string>>{{Path("utf8.nc"), "(\u00C9BAUCHE \u00D812)",
                                                "; \u0424\u0440\u0435\u0437\u0430 10",
                                                "(\uFFFD \uFFFD)", "T1 (\u00B5m 90\u00B0)"}}));
}

TEST_F(PrintCommandLine, ALongRowGoesOnOverTheNextLinesAfterAMark) {
    std::string longRow(300, 'W');
    WriteAll(Path("part.nc"), longRow + "\nM30\n");
    ASSERT_EQ(Run({"--print", "part.nc", "--pdf", "long.pdf"}), 0) << err;
    auto pages = Bodies(PdfPages(Path("long.pdf")));
    ASSERT_EQ(pages.size(), 1u);
    // A4 or Letter less 15 mm margins at 9 points: some 100 characters a line, so the row
    // takes 3 or 4 lines, each after the first begun with the mark.
    ASSERT_GE(pages[0].size(), 1u + 3u + 1u);
    ASSERT_LE(pages[0].size(), 1u + 4u + 1u);
    EXPECT_GT(pages[0][1].size(), 80u);
    EXPECT_LT(pages[0][1].size(), 110u);
    EXPECT_EQ(pages[0][1].find_first_not_of('W'), std::string::npos);
    size_t printed = pages[0][1].size();
    const std::string mark = "\u00BB ";
    for (size_t i = 2; i + 1 < pages[0].size(); ++i) {
        ASSERT_EQ(pages[0][i].substr(0, mark.size()), mark) << i;
        const std::string rest = pages[0][i].substr(mark.size());
        EXPECT_EQ(rest.find_first_not_of('W'), std::string::npos) << i;
        printed += rest.size();
    }
    EXPECT_EQ(printed, static_cast<size_t>(kMaxReadLength)) << "the whole row as it was read";
    EXPECT_EQ(pages[0].back(), "M30");
}

TEST_F(PrintCommandLine, TroubleEndsWith2AndAMessageAndLeavesNoPdf) {
    WriteAll(Path("part.nc"), Rows(5));
    fs::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("fifo.nc").c_str(), 0600), 0);
    WriteAll(Path("prog.nc"), Rows(5));
    struct Case {
        QStringList args;
        std::string says;
    };
    const Case cases[] = {
        {{"--print", "missing.nc", "--pdf", "out.pdf"}, "missing.nc: no such file"},
        {{"--print", "fifo.nc", "--pdf", "out.pdf"},
         "fifo.nc: is a FIFO, not a regular file, not printed"},
        {{"--print", "folder", "--pdf", "out.pdf"}, "folder: is a folder, not printed"},
        {{"--print", "part.nc", "--pdf", "nowhere/out.pdf"}, "nowhere/out.pdf"},
        {{"--print", "part.nc", "--pdf", "folder"}, "folder"},
        // A PDF not written says why.
        {{"--print", "prog.nc", "--pdf", "nowhere/out.pdf"},
         "nowhere/out.pdf: the PDF file could not be written: its folder nowhere cannot be "
         "opened: No such file or directory"},
        {{"--print", "prog.nc", "--pdf", "folder"},
         "folder: the PDF file could not be written: it is a folder"},
        {{"--print", "part.nc", "--pdf", "out.pdf", "--rows", "7-9"}, "part.nc"},
        {{"--print", "part.nc", "--pdf", "out.pdf", "--rows", "3-2"}, "--rows"},
        {{"--print", "part.nc"}, "--pdf"},
        {{"--print", "part.nc", "--pdf", "out.pdf", "--colour"}, "--colour"},
    };
    const std::vector<std::string> before = Names();
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args.join(' ').toStdString();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(Names(), before) << c.args.join(' ').toStdString();
    }
}

// Another user who may write in the PDF's folder puts a link to a private file of ours in the
// place of the file the printer opens by its name, at the moment it opens it: the PDF still
// goes to its own name only, and the private file stays as it was.
TEST_F(PrintCommandLine, ThePdfIsNeverWrittenThroughAFileOpenedAgainByName) {
    WriteAll(Path("part.nc"), Rows(5));
    const std::string victim = Path("private");
    WriteAll(victim, "private\n");
    ::chmod(victim.c_str(), 0600);
    const std::string shared = Path("shared");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    const std::string pdf = shared + "/out.pdf";
    const std::pair<const char *, std::string> vars[] = {{"VANTOR_TEST_PLANT_DIR", shared},
                                                         {"VANTOR_TEST_PLANT_LINK_TO", victim},
                                                         {"LD_PRELOAD", VANTOR_PLANT_LIBRARY}};
    for (const auto &[name, value] : vars)
        qputenv(name, QByteArray::fromStdString(value));
    // Under the sanitizers the program's runtime must come first; the preloaded module
    // before it is what this test means to do.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    const int code = Run({"--print", "part.nc", "--pdf", QString::fromStdString(pdf)});
    for (const auto &[name, value] : vars)
        qunsetenv(name);
    if (asan.isEmpty())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", asan);
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(ReadAll(victim), "private\n");
    struct stat st;
    ASSERT_EQ(::lstat(pdf.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the PDF's name holds a link";
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(NamesIn(shared), std::vector<std::string>{"out.pdf"});
}

// The PDF written whole cannot take its name (the folder refuses it): the run says why, ends
// with 2 and leaves neither a PDF nor the file made for it.
TEST_F(PrintCommandLine, APdfThatCannotTakeItsNameSaysWhyAndLeavesNothing) {
    WriteAll(Path("prog.nc"), Rows(5));
    const std::vector<std::string> before = Names();
    qputenv("VANTOR_TEST_REFUSE_RENAME_TO", "out.pdf");
    qputenv("LD_PRELOAD", VANTOR_PLANT_LIBRARY);
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    const int code = Run({"--print", "prog.nc", "--pdf", "out.pdf"});
    qunsetenv("VANTOR_TEST_REFUSE_RENAME_TO");
    qunsetenv("LD_PRELOAD");
    if (asan.isEmpty())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", asan);
    EXPECT_EQ(code, 2) << err;
    EXPECT_NE(err.find("out.pdf: the PDF file could not be written: the file made for it could "
                       "not take the name out.pdf: Permission denied"),
              std::string::npos)
        << err;
    EXPECT_EQ(Names(), before);
}

TEST_F(PrintCommandLine, HelpListsThePrintMode) {
    ASSERT_EQ(Run({"--help"}), 0);
    QProcess p;
    p.start(VANTOR_PROGRAM, {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(p.readAllStandardOutput().contains(
        "vantor --print FILE --pdf OUT.pdf [--nc-layout] [--rows FIRST-LAST]"));
}

// ---- the Print command on the Qt platform ------------------------------------------------

class PrintOnQt : public EditorOnQtTest {
  protected:
    void SetUp() override {
        if (!HavePdfToText())
            GTEST_SKIP() << "needs pdftotext (poppler-utils)";
        EditorOnQtTest::SetUp();
    }

    // Answers the print dialog: into this PDF file, the selection or all; what it offered.
    struct Offered {
        bool selectionChecked = false, pageRangeEnabled = true;
        std::string proposedFile;
    };
    std::shared_ptr<bool> AnswerPrintDialog(const std::string &pdf, bool selection,
                                            Offered *offered) {
        return WhenModal<QPrintDialog>([=](QPrintDialog *dialog) {
            auto *file = dialog->findChild<QLineEdit *>("filename");
            auto *chooseSelection = dialog->findChild<QAbstractButton *>("printSelection");
            auto *chooseAll = dialog->findChild<QAbstractButton *>("printAll");
            auto *pageRange = dialog->findChild<QAbstractButton *>("printRange");
            ASSERT_TRUE(file && chooseSelection && chooseAll && pageRange);
            offered->proposedFile = file->text().toStdString();
            offered->selectionChecked = chooseSelection->isChecked();
            offered->pageRangeEnabled = pageRange->isEnabled();
            file->setText(QString::fromStdString(pdf));
            (selection ? chooseSelection : chooseAll)->setChecked(true);
            dialog->accept();
        });
    }
};

TEST_F(PrintOnQt, PrintCommandPrintsTheMarkedBlockIntoThePdfFileChosenInTheDialog) {
    std::string path = home + "/part.nc";
    WriteAll(path, Rows(20));
    ASSERT_EQ(StartEditor({path}), 1);
    QApplication::processEvents();
    QTest::keyClick(platform->TextWidget(), Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(platform->TextWidget(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(vantor::View.BlockMarking);

    Offered offered;
    auto ran = AnswerPrintDialog(home + "/block.pdf", true, &offered);
    platform->MenuAction(IDM_PRINT)->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(offered.selectionChecked);
    EXPECT_FALSE(offered.pageRangeEnabled);
    EXPECT_EQ(offered.proposedFile, home + "/part.pdf");
    EXPECT_EQ(Bodies(PdfPages(home + "/block.pdf")),
              (std::vector<std::vector<std::string>>{{path, RowText(1), RowText(2), RowText(3)}}));

    // All rows, chosen in the dialog while the block is still marked.
    ran = AnswerPrintDialog(home + "/all.pdf", false, &offered);
    platform->MenuAction(IDM_PRINT)->trigger();
    ASSERT_TRUE(*ran);
    auto pages = Bodies(PdfPages(home + "/all.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size(), 1u + 20u);
    EXPECT_EQ(pages[0].back(), RowText(19));
}

TEST_F(PrintOnQt, CompareReportPrintsLineByLineInEightPoints) {
    std::string report = home + "/report.pnt";
    std::string text =
        " " + std::string("/a/part.nc") + std::string(33, ' ') + "/a/other.nc\r\n\r\n\r\n";
    for (int i = 1; i <= 120; ++i) {
        std::string left = "N" + std::to_string(i) + " G01";
        text += left + std::string(36 - left.size(), ' ') + (i % 7 ? "<===> " : "<MOD> ") + left +
                "\r\n";
    }
    WriteAll(report, text);
    ASSERT_EQ(PrintReportToPdf(home + "/report.pdf", report), 1);
    auto pages = Bodies(PdfPages(home + "/report.pdf", 4.8));
    ASSERT_EQ(pages.size(), 2u);
    // Pages filled with lines of 8 points: the heading, its two empty lines and the records
    // of page one, the rest on page two.
    EXPECT_GT(pages[0].size(), 1u + 70u);
    EXPECT_EQ(pages[0].size() + pages[1].size(), 1u + 120u);
    EXPECT_EQ(pages[0][0], "/a/part.nc" + std::string(33, ' ') + "/a/other.nc");
    EXPECT_EQ(pages[0][7], "N7 G01" + std::string(30, ' ') + "<MOD> N7 G01");
    EXPECT_EQ(pages[1].back(), "N120 G01" + std::string(28, ' ') + "<===> N120 G01");
}

TEST_F(PrintOnQt, PrintCompareResultsDialogOffersAllOrDifferencesOnly) {
    ASSERT_EQ(StartEditor({}), 1);
    std::string printer;
    bool allFirst = false, allAfter = true;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        printer = dialog->findChild<QLabel *>("control202")->text().toStdString();
        auto *all = dialog->findChild<QAbstractButton *>("control102");
        auto *differences = dialog->findChild<QAbstractButton *>("control103");
        allFirst = all->isChecked();
        QTest::mouseClick(differences, Qt::LeftButton);
        allAfter = all->isChecked();
        QTest::mouseClick(dialog->findChild<QPushButton *>("control1"), Qt::LeftButton);
    });
    EXPECT_EQ(RunComparePrintDialog(), 1);
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(allFirst);
    EXPECT_FALSE(allAfter);
    EXPECT_EQ(Printing.DifferencesOnly, 1);
    std::string system = platform->DefaultPrinterName();
    EXPECT_EQ(printer, system.empty() ? "No printer" : system.substr(0, 49));
}

} // namespace
} // namespace vantor
