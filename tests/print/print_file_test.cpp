// Printing the file through the Print command on the headless printer: the print dialog and
// its choice, the header, the rows filling each page under its page number, the block's rows,
// the NC layout, long rows continued on the next lines, and every failure the user sees.
#include "tests/print/printed_pages.h"
#include "tests/support/editor_fixture.h"

#include "print/print.h"
#include "view/view.h"

#include <filesystem>

namespace vantor {
namespace {

std::string Rows(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i) + ".5\n";
    return text;
}

std::string RowText(int row) {
    return "N" + std::to_string((row + 1) * 10) + " G01 X" + std::to_string(row + 1) + ".5";
}

std::vector<std::string> Texts(const std::vector<PrintedLine> &page) {
    std::vector<std::string> texts;
    for (const PrintedLine &line : page)
        texts.push_back(line.text);
    return texts;
}

class PrintFileTest : public EditorTest {
  protected:
    // The Print command with the dialog answered; the document it printed.
    const PrintedDocument &Print(ScriptedPrintDialog answer = {}) {
        ed.ui.ExpectPrintDialog(answer);
        ed.Command(IDM_PRINT);
        EXPECT_FALSE(ed.ui.PrintDocumentOpen());
        static const PrintedDocument none;
        return ed.ui.PrintedDocuments().empty() ? none : ed.ui.PrintedDocuments().back();
    }
    // The printed rows: every line after the two header lines, page after page, without the
    // page numbers.
    static std::vector<std::string> PrintedRows(const PrintedDocument &d, int pageHeight = 6300) {
        std::vector<std::string> rows;
        const auto bodies = PageBodies(d, pageHeight);
        for (size_t p = 0; p < bodies.size(); ++p)
            for (size_t i = p == 0 ? 2 : 0; i < bodies[p].size(); ++i)
                rows.push_back(bodies[p][i].text);
        return rows;
    }
};

// The page of 6300 units holds 70 lines of 9 points (90 units each) with the first line's
// leading: less the page number's line, 68 rows; under the 12-point header, 65.
TEST_F(PrintFileTest, HeaderIsThePathThenRowsFillEachPageAndEveryPageHasItsNumber) {
    std::string path = ed.Open(Rows(150));
    const PrintedDocument &d = Print();
    ASSERT_TRUE(d.ended);
    EXPECT_EQ(d.name, path);
    EXPECT_EQ(d.target, "Headless Printer");
    ASSERT_EQ(d.pages.size(), 3u);
    const auto bodies = PageBodies(d);
    ASSERT_EQ(bodies.size(), 3u);
    ASSERT_EQ(bodies[0].size(), 2u + 65u);
    EXPECT_EQ(bodies[0][0].text, path);
    EXPECT_EQ(bodies[0][0].points, 12);
    EXPECT_EQ(bodies[0][1].text, "");
    EXPECT_EQ(bodies[0][2].points, 9);
    EXPECT_EQ(bodies[1].size(), 68u);
    // 151 rows: the 150 lines and the empty final row, printed as an empty line.
    EXPECT_EQ(bodies[2].size(), 151u - 65u - 68u);
    std::vector<std::string> rows = PrintedRows(d);
    ASSERT_EQ(rows.size(), 151u);
    for (int r = 0; r < 150; ++r)
        EXPECT_EQ(rows[static_cast<size_t>(r)], RowText(r)) << "row " << r;
    EXPECT_EQ(rows.back(), "");
    // Lines go down the page one line height at a time, from the top of each page.
    EXPECT_LT(bodies[1][0].y, bodies[1][1].y);
    EXPECT_EQ(bodies[1][0].y, bodies[2][0].y);
    // The last row of a full page is the line just above the page number.
    EXPECT_EQ(bodies[1].back().y + 90, d.pages[1].back().y);
    // The page number stands at the right of the page, in the rows' size.
    const PrintedLine &foot = d.pages[2].back();
    EXPECT_EQ(foot.text, "Page 3 of 3");
    EXPECT_EQ(foot.points, 9);
    EXPECT_EQ(foot.x, 4250 - 11 * 45);
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
}

TEST_F(PrintFileTest, FileOfExactlyOnePageEndsWithoutAnEmptyPage) {
    ed.Open(Rows(64)); // 65 rows with the final one: a full first page
    const PrintedDocument &d = Print();
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(PageBodies(d)[0].size(), 2u + 65u);
}

TEST_F(PrintFileTest, MarkedBlockIsPreselectedAndOnlyItsRowsArePrinted) {
    ed.Open(Rows(10));
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true);
    ASSERT_TRUE(View.BlockMarking);
    const PrintedDocument &d = Print({true, true});
    ASSERT_EQ(ed.ui.PrintDialogs().size(), 1u);
    EXPECT_TRUE(ed.ui.PrintDialogs()[0].selectionOffered);
    EXPECT_TRUE(ed.ui.PrintDialogs()[0].selectionChosen);
    EXPECT_EQ(PrintedRows(d), (std::vector<std::string>{RowText(2), RowText(3), RowText(4)}));
}

TEST_F(PrintFileTest, AllChosenWhileABlockIsMarkedPrintsEveryRow) {
    ed.Open(Rows(10));
    ed.Key(VK_DOWN, true);
    const PrintedDocument &d = Print({true, false});
    EXPECT_EQ(PrintedRows(d).size(), 11u);
}

TEST_F(PrintFileTest, WithoutABlockTheSelectionIsNotOffered) {
    ed.Open(Rows(3));
    Print();
    ASSERT_EQ(ed.ui.PrintDialogs().size(), 1u);
    EXPECT_FALSE(ed.ui.PrintDialogs()[0].selectionOffered);
    EXPECT_FALSE(ed.ui.PrintDialogs()[0].selectionChosen);
    EXPECT_EQ(ed.ui.PrintDialogs()[0].pdfFile, ed.home + "/part.pdf");
}

TEST_F(PrintFileTest, BlockInsideOneRowPrintsOnlyTheHeader) {
    ed.Open(Rows(5));
    ed.Key(VK_RIGHT, true);
    ed.Key(VK_RIGHT, true);
    ASSERT_TRUE(View.BlockMarking);
    const PrintedDocument &d = Print({true, true});
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(Texts(PageBodies(d)[0]), (std::vector<std::string>{ed.home + "/part.nc", ""}));
}

TEST_F(PrintFileTest, NcModePrintsTheNcLayoutAndLeavesTheStoredText) {
    ed.Open("N10G1\nG01X1.0Y2\n(AB CD)X1\n");
    ed.Command(IDM_NC_MODE);
    const PrintedDocument &d = Print();
    EXPECT_EQ(PrintedRows(d),
              (std::vector<std::string>{"N10  G1", "G01  X1.0 Y2", "(AB CD)   X1", ""}));
    EXPECT_EQ(ed.StoreRow(1), "G01X1.0Y2");
}

TEST_F(PrintFileTest, NcModeAlignsTheWordsOfAUtf8FileByCells) {
    // (粗加工粗加工): eight characters in 14 cells and 20 bytes, Z on column 20 (in bytes 25).
    const std::string comment = "(\xE7\xB2\x97\xE5\x8A\xA0\xE5\xB7\xA5\xE7\xB2\x97\xE5\x8A\xA0"
                                "\xE5\xB7\xA5)";
    ed.Open("N30" + comment + "Z3\nN40(\xC3\x98)X1\n");
    ed.Command(IDM_NC_MODE);
    const PrintedDocument &d = Print();
    EXPECT_EQ(PrintedRows(d),
              (std::vector<std::string>{"N30" + comment + "   Z3", "N40(\xC3\x98)    X1", ""}));
}

TEST_F(PrintFileTest, RowTypedBeforePrintingIsPrintedAsTyped) {
    ed.Open(Rows(3));
    ed.Type("(NEW)");
    const PrintedDocument &d = Print();
    EXPECT_EQ(PrintedRows(d)[0], "(NEW)" + RowText(0));
}

TEST_F(PrintFileTest, ShortPageEndsBeforeALineWouldPassItsBottom) {
    // A line of p points is 10p high; the page number takes the last 90 units: 6 rows fit
    // below the header, 9 on a page of rows.
    ed.ui.SetPrintableArea(4250, 1000);
    ed.Open(Rows(30));
    const PrintedDocument &d = Print();
    std::vector<size_t> sizes;
    for (const auto &page : PageBodies(d, 1000))
        sizes.push_back(page.size());
    for (const auto &page : d.pages)
        for (const PrintedLine &line : page)
            EXPECT_LE(line.y + 10 * line.points, 1000) << line.text;
    EXPECT_EQ(sizes, (std::vector<size_t>{2 + 6, 9, 9, 7}));
    EXPECT_EQ(PrintedRows(d, 1000)[7], RowText(7));
}

TEST_F(PrintFileTest, LongRowsGoOnOverTheNextLinesAfterAMarkAndArePagedSo) {
    // 9 points: 45 units a character, so 10 characters fit in 470 units; a page of 1000 holds
    // 6 lines under the header and 9 on the next page.
    ed.ui.SetPrintableArea(470, 1000);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ed.Open(alphabet + "\n" + alphabet + "\n" + alphabet + "\nshort\n");
    const PrintedDocument &d = Print();
    const std::vector<std::string> rowLines = {"ABCDEFGHIJ", "\u00BB KLMNOPQR", "\u00BB STUVWXYZ"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), rowLines.begin(), rowLines.end());
    expected.push_back("short");
    expected.push_back("");
    EXPECT_EQ(PrintedRows(d, 1000), expected);
    // The continued lines make the second page, and both say so.
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].back().text, "Page 1 of 2");
    EXPECT_EQ(d.pages[1].back().text, "Page 2 of 2");

    // The NC layout is continued the same way.
    ed.ui.SetPrintableArea(470, 6300);
    ed.Open("G01X1.0Y2\n");
    ed.Command(IDM_NC_MODE);
    EXPECT_EQ(PrintedRows(Print()), (std::vector<std::string>{"G01  X1.0 ", "\u00BB Y2", ""}));
}

// Every printed line is UTF-8: a UTF-8 file's characters as they are, a Latin-1 file's bytes
// each as its character; a long row goes on after its tenth character, never inside one.
TEST_F(PrintFileTest, AUtf8FilePrintsItsCharactersAndALatin1FileItsBytesAsCharacters) {
    ed.ui.SetPrintableArea(470, 6300); // 10 characters a line
    struct Case {
        const char *name;
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"French", "(\u00C9BAUCHE \u00D812)\n", {"(\u00C9BAUCHE \u00D8", "\u00BB 12)", ""}},
        {"Russian",
         "; \u0424\u0440\u0435\u0437\u0430 10\u00A0\u043C\u043C\n",
         {"; \u0424\u0440\u0435\u0437\u0430 10", "\u00BB \u00A0\u043C\u043C", ""}},
        {"Chinese", "(\u7C97\u52A0\u5DE5)X1\n", {"(\u7C97\u52A0\u5DE5)X1", ""}},
        {"Latin-1",
         "(\xC9"
         "BAUCHE \xD8"
         "12)\n",
         {"(\u00C9BAUCHE \u00D8", "\u00BB 12)", ""}},
        {"Latin-1 that looks like UTF-8 in a row",
         "(\xC3\xA9)\n(\xFF)\n",
         {"(\u00C3\u00A9)", "(\u00FF)", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ed.Open(c.file);
        EXPECT_EQ(PrintedRows(Print()), c.lines);
    }
}

TEST_F(PrintFileTest, TheHeaderKeepsTheEndOfALongPath) {
    // 12 points: 60 units a character, 70 characters on the page's 4250.
    const std::string folder = ed.home + "/" + std::string(70, 'f') + "/op10";
    std::filesystem::create_directories(folder);
    ed.Open(Rows(2), folder.substr(ed.home.size() + 1) + "/o78244_rev2.nc");
    const PrintedDocument &d = Print();
    EXPECT_EQ(d.pages[0][0].text, ".../op10/o78244_rev2.nc");
    EXPECT_EQ(d.name, folder + "/o78244_rev2.nc");
}

TEST_F(PrintFileTest, CancelPrintsNothingAndSaysNothing) {
    ed.Open(Rows(3));
    ed.ui.ExpectPrintDialog({false});
    ed.Command(IDM_PRINT);
    EXPECT_TRUE(ed.ui.PrintedDocuments().empty());
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
}

TEST_F(PrintFileTest, PrinterChosenInTheDialogTakesTheJob) {
    ed.Open(Rows(3));
    EXPECT_EQ(Print({true, false, "Office Laser"}).target, "Office Laser");
    // The choice is forgotten with its job: the next one goes to the default printer again.
    EXPECT_EQ(Print({true, false, ""}).target, "Headless Printer");
}

struct FailureCase {
    const char *name;
    std::string defaultPrinter;
    int failStart;
    bool failEnd;
    std::vector<std::string> boxes;
};

TEST_F(PrintFileTest, AJobThatCannotStartOrFinishSaysCannotPrintFile) {
    const FailureCase cases[] = {
        {"no default printer",
         "",
         PRINTER_OK,
         false,
         {" Error: No default printer ", "Cannot print file"}},
        {"printer refuses",
         "Headless Printer",
         PRINTER_UNAVAILABLE,
         false,
         {" Error: The printer is not available ", "Cannot print file"}},
        {"file not writable",
         "Headless Printer",
         PRINTER_FILE_NOT_WRITABLE,
         false,
         {" Error: The file cannot be written ", "Cannot print file"}},
        {"document not finished", "Headless Printer", PRINTER_OK, true, {"Cannot print file"}},
    };
    ed.Open(Rows(3));
    for (const FailureCase &c : cases) {
        ed.ui.SetDefaultPrinter(c.defaultPrinter);
        if (c.failStart != PRINTER_OK)
            ed.ui.FailNextPrintStart(c.failStart);
        if (c.failEnd)
            ed.ui.FailNextPrintEnd();
        size_t shown = ed.ui.MessageBoxes().size();
        for (size_t i = 0; i < c.boxes.size(); ++i)
            ed.ui.ExpectMessageBox(IDOK);
        ed.ui.ExpectPrintDialog({});
        ed.Command(IDM_PRINT);
        const auto &boxes = ed.ui.MessageBoxes();
        ASSERT_EQ(boxes.size() - shown, c.boxes.size()) << c.name;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const ShownMessageBox &box = boxes[shown + i];
            EXPECT_EQ(box.text, c.boxes[i]) << c.name;
            EXPECT_EQ(box.caption, i + 1 == c.boxes.size() ? "Print Error" : " COMMDLG.DLL ERROR ")
                << c.name;
            EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONSTOP) << c.name;
        }
        EXPECT_FALSE(ed.ui.PrintDocumentOpen()) << c.name;
    }
}

TEST_F(PrintFileTest, LongJobPassesMessagesShowsProgressAndPaintingDoesNotDisturbIt) {
    ed.Open(Rows(3000));
    std::vector<std::string> progress;
    ed.ui.WhilePrinting([&] {
        progress.push_back(ed.ui.StatusField(STATUS_ROW));
        ed.ui.Send(WM_PAINT); // reads the rows on screen into the shared line buffer
    });
    const PrintedDocument &d = Print();
    ed.ui.WhilePrinting(nullptr);
    std::vector<std::string> rows = PrintedRows(d);
    ASSERT_EQ(rows.size(), 3001u);
    for (int r = 0; r < 3000; r += 97)
        EXPECT_EQ(rows[static_cast<size_t>(r)], RowText(r));
    EXPECT_GE(ed.ui.PendingMessagePasses(), 3000);
    EXPECT_NE(std::find(progress.begin(), progress.end(), "2001"), progress.end());
    EXPECT_EQ(ed.ui.StatusField(STATUS_ROW), "1"); // the caret's row again
}

TEST_F(PrintFileTest, ClosingTheWindowWhilePrintingStopsTheJobAndTheEditorStays) {
    ed.Open(Rows(500));
    int passes = 0;
    ed.ui.WhilePrinting([&] {
        if (++passes == 100)
            ed.ui.Send(WM_CLOSE);
    });
    const PrintedDocument &d = Print();
    ed.ui.WhilePrinting(nullptr);
    EXPECT_TRUE(d.aborted);
    EXPECT_FALSE(d.ended);
    EXPECT_EQ(passes, 100);
    EXPECT_TRUE(ed.ui.WindowExists());
    EXPECT_TRUE(Store.FileOpen);
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
    EXPECT_FALSE(PrintJobRunning());
}

} // namespace
} // namespace vantor
