// Printing the file through the Print command on the headless printer: the print dialog and
// its choice, the header, the rows of each page, the block's rows, the NC layout, the page
// ending early on a short page, long rows cut at the margin, and every failure the user sees.
#include "tests/support/editor_fixture.h"

#include "print/print.h"
#include "view/view.h"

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
    // The printed rows: every line after the two header lines, page after page.
    static std::vector<std::string> PrintedRows(const PrintedDocument &d) {
        std::vector<std::string> rows;
        for (size_t p = 0; p < d.pages.size(); ++p)
            for (size_t i = p == 0 ? 2 : 0; i < d.pages[p].size(); ++i)
                rows.push_back(d.pages[p][i].text);
        return rows;
    }
};

TEST_F(PrintFileTest, HeaderIsTheFullPathThenFortyNineRowsOnPageOneAndFiftyOneOnTheNext) {
    std::string path = ed.Open(Rows(120));
    const PrintedDocument &d = Print();
    ASSERT_TRUE(d.ended);
    EXPECT_EQ(d.name, path);
    EXPECT_EQ(d.target, "Headless Printer");
    ASSERT_EQ(d.pages.size(), 3u);
    ASSERT_EQ(d.pages[0].size(), 2u + 49u);
    EXPECT_EQ(d.pages[0][0].text, path);
    EXPECT_EQ(d.pages[0][0].points, 12);
    EXPECT_EQ(d.pages[0][1].text, "");
    EXPECT_EQ(d.pages[0][2].points, 9);
    EXPECT_EQ(d.pages[1].size(), 51u);
    // 121 rows: the 120 lines and the empty final row, printed as an empty line.
    EXPECT_EQ(d.pages[2].size(), 121u - 49u - 51u);
    std::vector<std::string> rows = PrintedRows(d);
    ASSERT_EQ(rows.size(), 121u);
    for (int r = 0; r < 120; ++r)
        EXPECT_EQ(rows[static_cast<size_t>(r)], RowText(r)) << "row " << r;
    EXPECT_EQ(rows.back(), "");
    // Lines go down the page one line height at a time, from the top of each page.
    EXPECT_LT(d.pages[1][0].y, d.pages[1][1].y);
    EXPECT_EQ(d.pages[1][0].y, d.pages[2][0].y);
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
}

TEST_F(PrintFileTest, FileOfExactlyOnePageEndsWithoutAnEmptyPage) {
    ed.Open(Rows(48)); // 49 rows with the final one: a full first page
    const PrintedDocument &d = Print();
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].size(), 51u);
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
    EXPECT_EQ(Texts(d.pages[0]), (std::vector<std::string>{ed.home + "/part.nc", ""}));
}

TEST_F(PrintFileTest, NcModePrintsTheNcLayoutAndLeavesTheStoredText) {
    ed.Open("N10G1\nG01X1.0Y2\n(AB CD)X1\n");
    ed.Command(IDM_NC_MODE);
    const PrintedDocument &d = Print();
    EXPECT_EQ(PrintedRows(d),
              (std::vector<std::string>{"N10  G1", "G01  X1.0 Y2", "(AB CD)   X1", ""}));
    EXPECT_EQ(ed.StoreRow(1), "G01X1.0Y2");
}

TEST_F(PrintFileTest, RowTypedBeforePrintingIsPrintedAsTyped) {
    ed.Open(Rows(3));
    ed.Type("(NEW)");
    const PrintedDocument &d = Print();
    EXPECT_EQ(PrintedRows(d)[0], "(NEW)" + RowText(0));
}

TEST_F(PrintFileTest, ShortPageEndsBeforeALineWouldPassItsBottom) {
    // A line of p points is 10p high: 7 rows fit below the header, 10 on a page of rows.
    ed.ui.SetPrintableArea(4250, 1000);
    ed.Open(Rows(30));
    const PrintedDocument &d = Print();
    std::vector<size_t> sizes;
    for (const auto &page : d.pages) {
        sizes.push_back(page.size());
        for (const PrintedLine &line : page)
            EXPECT_LE(line.y + 10 * line.points, 1000) << line.text;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{2 + 7, 10, 10, 4}));
    EXPECT_EQ(PrintedRows(d)[7], RowText(7));
}

TEST_F(PrintFileTest, LongRowsAreCutAtTheRightMarginNotWrapped) {
    // 9 points: 45 units a character, so 10 characters fit in 470 units.
    ed.ui.SetPrintableArea(470, 6300);
    std::string path = ed.Open("ABCDEFGHIJKLMNOP\nshort\n");
    const PrintedDocument &d = Print();
    EXPECT_EQ(d.pages[0][0].text, path.substr(0, 470 / 60)); // the 12-point header
    EXPECT_EQ(PrintedRows(d), (std::vector<std::string>{"ABCDEFGHIJ", "short", ""}));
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
