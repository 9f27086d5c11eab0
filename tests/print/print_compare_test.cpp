// The Print Compare Results dialog and the compare report printed line by line.
#include "tests/print/printed_pages.h"
#include "tests/support/editor_fixture.h"

#include "print/print.h"
#include "print/print_internal.h"
#include "resources/print_dialog_ids.h"

namespace vantor {
namespace {

class PrintCompareTest : public EditorTest {
  protected:
    void SetUp() override { ed.Start(); }

    // Runs dialog 2100 with the user's actions; the dialog's result and field 202.
    int RunDialog(std::function<void(HeadlessDialog &)> act, std::string *printer = nullptr) {
        ed.ui.ExpectDialog(IDD_COMPAREPRINT, [&](HeadlessDialog &d) {
            EXPECT_EQ(d.Template().caption, "Print Compare Results");
            EXPECT_TRUE(d.GetCheck(IDC_PRINT_ALL));
            EXPECT_FALSE(d.GetCheck(IDC_PRINT_DIFFERENCES_ONLY));
            if (printer)
                *printer = d.GetText(IDC_PRINT_PRINTER);
            act(d);
        });
        return RunComparePrintDialog();
    }

    // A report of `lines` lines "line 1", "line 2", ... ended by `end`.
    std::string Report(int lines, const std::string &end = "\r\n") {
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "line " + std::to_string(i) + end;
        return ed.WriteFile("report.pnt", text);
    }

    const PrintedDocument &Printed() { return ed.ui.PrintedDocuments().back(); }
};

TEST_F(PrintCompareTest, DialogShowsThePrinterAndReportsTheChoiceOfItsButtons) {
    struct Case {
        const char *name;
        bool differencesOnly;
        int button;
        int result;
        std::int16_t flag;
    };
    const Case cases[] = {
        {"All, OK", false, IDOK, 1, 0},
        {"Differences Only, OK", true, IDOK, 1, 1},
        {"Differences Only, Cancel", true, IDCANCEL, 0, 0},
    };
    for (const Case &c : cases) {
        MutablePrinting.DifferencesOnly = 1;
        std::string printer;
        int result = RunDialog(
            [&](HeadlessDialog &d) {
                if (c.differencesOnly) {
                    d.Tick(IDC_PRINT_ALL, false);
                    d.Tick(IDC_PRINT_DIFFERENCES_ONLY);
                }
                d.Click(c.button);
            },
            &printer);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(Printing.DifferencesOnly, c.flag) << c.name;
        EXPECT_EQ(printer, "Headless Printer") << c.name;
    }
}

TEST_F(PrintCompareTest, FieldShowsNoPrinterWhenThereIsNoneAndCutsALongName) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "No printer"},
        {std::string(60, 'P'), std::string(49, 'P')},
    };
    for (const auto &[name, shown] : cases) {
        ed.ui.SetDefaultPrinter(name);
        std::string printer;
        RunDialog([](HeadlessDialog &d) { d.Click(IDOK); }, &printer);
        EXPECT_EQ(printer, shown);
    }
}

// 8 points: lines of 79 units, 77 of them above the page number on the page's 6300.
TEST_F(PrintCompareTest, ReportFillsItsPagesInEightPointsUnderTheirNumbers) {
    std::string report = Report(200);
    ed.ui.ExpectPrintDialog({});
    EXPECT_EQ(PrintCompareResults(kMainWindow, report), 1);
    const PrintedDocument &d = Printed();
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.name, "Compare Results");
    ASSERT_EQ(d.pages.size(), 3u);
    const auto bodies = PageBodies(d);
    EXPECT_EQ(bodies[0].size(), 77u);
    EXPECT_EQ(bodies[1].size(), 77u);
    EXPECT_EQ(bodies[2].size(), 46u);
    EXPECT_EQ(bodies[0][0].text, "line 1");
    EXPECT_EQ(bodies[1][0].text, "line 78");
    EXPECT_EQ(bodies[2].back().text, "line 200");
    for (const auto &page : d.pages)
        for (const PrintedLine &line : page)
            ASSERT_EQ(line.points, 8);
    EXPECT_EQ(ed.ui.PrintDialogs().back().pdfFile, ed.home + "/Compare Results.pdf");
}

TEST_F(PrintCompareTest, ReportLinesEndAtLfOrCrLfAndTheLastNeedsNoLineEnd) {
    std::string longLine(300, 'x');
    std::string report = ed.WriteFile("report.pnt", "a\r\nb\n\r\n" + longLine + "\r\nlast");
    ed.ui.ExpectPrintDialog({});
    EXPECT_EQ(PrintCompareResults(kMainWindow, report), 1);
    std::vector<std::string> texts;
    const auto bodies = PageBodies(Printed());
    for (const PrintedLine &line : bodies[0])
        texts.push_back(line.text);
    // The 8-point characters are 39 units wide: 108 fit in the page's 4250. Of a longer line
    // 255 characters are printed, the rest continued after a mark.
    const std::string mark = "\u00BB ";
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "", std::string(108, 'x'),
                                               mark + std::string(106, 'x'),
                                               mark + std::string(41, 'x'), "last"}));
}

TEST_F(PrintCompareTest, MissingReportFailsAndCancelPrintsNothing) {
    ed.ui.ExpectPrintDialog({});
    EXPECT_EQ(PrintCompareResults(kMainWindow, ed.home + "/none.pnt"), 0);
    EXPECT_TRUE(ed.ui.PrintedDocuments().empty());
    ed.ui.ExpectPrintDialog({false});
    EXPECT_EQ(PrintCompareResults(kMainWindow, Report(3)), 1);
    EXPECT_TRUE(ed.ui.PrintedDocuments().empty());
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
}

TEST_F(PrintCompareTest, APrintingThatFailsSaysCannotPrintCompareResults) {
    ed.ui.SetDefaultPrinter("");
    ed.ui.ExpectPrintDialog({true, false, ""});
    ed.ui.ExpectMessageBox(IDOK, "No default printer");
    ed.ui.ExpectMessageBox(IDOK, "Cannot print compare results");
    CommandPrintCompareResults(kMainWindow, Report(3));
    ASSERT_EQ(ed.ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ed.ui.MessageBoxes()[1].caption, "Print Error");
    EXPECT_EQ(ed.ui.MessageBoxes()[1].flags & MB_ICONMASK, MB_ICONSTOP);
    // Printed, or cancelled in the print dialog: nothing to say.
    ed.ui.SetDefaultPrinter("Headless Printer");
    ed.ui.ExpectPrintDialog({});
    CommandPrintCompareResults(kMainWindow, Report(3));
    ed.ui.ExpectPrintDialog({false});
    CommandPrintCompareResults(kMainWindow, Report(3));
    EXPECT_EQ(ed.ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ed.ui.PrintedDocuments().size(), 1u);
}

} // namespace
} // namespace vantor
