// The Compare command (F6) and the compare start: which file is file 1, the edited text
// compared without touching the file on disk, PRINT RESULTS through the Print Compare
// Results dialog to the printer, and vantor C FILE2 FILE1 ending after EXIT.
#include "tests/compare_ui/compare_ui_flows.h"

#include "print/print.h"
#include "resources/print_dialog_ids.h"
#include "view/view.h"

#include <filesystem>

namespace vantor {
namespace {

namespace fs = std::filesystem;

class CompareCommandTest : public CompareUiTest {
  protected:
    // The files of the work directory whose names start with this editor's tag.
    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(Store.WorkDir)) {
            std::string name = e.path().filename().string();
            if (name.rfind(Store.InstanceTag, 0) == 0)
                names.push_back(name.substr(Store.InstanceTag.size()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> PrintedTexts() const {
        std::vector<std::string> texts;
        for (const auto &page : ed.ui.PrintedDocuments().back().pages)
            for (const PrintedLine &line : page)
                texts.push_back(line.text);
        return texts;
    }
};

TEST_F(CompareCommandTest, UnsavedEditsAreComparedThroughAWorkingCopyAndTheFileStaysAsItWas) {
    std::string original = "N10 G01 X1\nN20 G01 X2\nN30 M30\n";
    std::string path = ed.Open(original, "one.nc");
    std::string two = ed.WriteFile("two.nc", original);
    ed.Key(VK_DOWN);
    ed.Type("EDIT ");
    ASSERT_TRUE(Store.Modified);
    std::string file1;
    ExpectCompareDialog([&](HeadlessDialog &d) {
        file1 = CompareUi.File1Path;
        d.Click(IDC_COMPARE_START);
    });
    ExpectResults([](HeadlessDialog &d) {
        EXPECT_EQ(Pane(d, 0), PaneRow(1, "N10 G01 X1", " <==> ", 1, "N10 G01 X1"));
        EXPECT_EQ(Pane(d, 1), PaneRow(2, "EDIT N20 G01 X2", " MOD  ", 2, "N20 G01 X2"));
        // The screen names the edited file, not its copy.
        EXPECT_EQ(d.GetText(IDC_RESULTS_FILE1), CompareUi.File1Name);
        d.Click(IDC_RESULTS_EXIT);
    });
    CompareWith(two);
    EXPECT_NE(file1, path);
    EXPECT_EQ(CompareUi.File1Name, path);
    EXPECT_EQ(ed.ReadFile(path), original);
    EXPECT_TRUE(Store.Modified);
    EXPECT_EQ(ed.StoreRow(1), "EDIT N20 G01 X2");
    // The copy served the compare only.
    EXPECT_FALSE(fs::exists(file1));
    EXPECT_TRUE(ed.ui.CaretVisible());
}

TEST_F(CompareCommandTest, WithoutEditsFile1IsTheFileItselfAndCancelComparesNothing) {
    std::string path = ed.Open(NumberedLines(1, 3), "one.nc");
    std::string two = ed.WriteFile("two.nc", NumberedLines(1, 4));
    ed.ui.ExpectFileDialog("");
    ed.Key(VK_F1 + 5);
    const FileDialogRequest &asked = ed.ui.FileDialogs().back();
    EXPECT_EQ(asked.caption, "Open file ");
    EXPECT_FALSE(asked.save);
    EXPECT_TRUE(ed.ui.DialogsRun().empty());
    EXPECT_TRUE(ed.ui.CaretVisible());
    ExpectCompareDialog([&](HeadlessDialog &d) {
        EXPECT_EQ(CompareUi.File1Path, path);
        EXPECT_EQ(CompareUi.File2Path, two);
        d.Click(IDC_COMPARE_START);
    });
    ExpectResults([](HeadlessDialog &d) {
        EXPECT_EQ(Pane(d, 3), PaneRow(0, "", " DEL> ", 4, "N4 G01 X4"));
        d.Click(IDC_RESULTS_EXIT);
    });
    CompareWith(two);
    // The engine's files are closed once the results are left; nothing of them is open.
    EXPECT_LT(Compare.WindowA.Handle, 0);
    EXPECT_LT(Compare.ResultHandle, 0);
}

TEST_F(CompareCommandTest, AfterExitTheCaretIsOnTheRowOfTheDifferenceShownLast) {
    struct Case {
        const char *name;
        std::function<void(HeadlessDialog &)> act;
        RowIndex row;
    };
    // File 2 has line 150 changed and a line of its own after line 170.
    std::string two = NumberedLines(1, 149) + "N150 CHANGED\n" + NumberedLines(151, 170) +
                      "N170 NEW\n" + NumberedLines(171, 300);
    const Case cases[] = {
        {"a changed line", [](HeadlessDialog &d) { d.Click(IDC_RESULTS_SEARCH_FWD); }, 149},
        {"a line only file 2 has: the row it stands before",
         [](HeadlessDialog &d) {
             d.Click(IDC_RESULTS_SEARCH_FWD);
             d.Click(IDC_RESULTS_SEARCH_FWD);
         },
         170},
        {"no move", [](HeadlessDialog &) {}, 0},
    };
    ed.Open(NumberedLines(1, 300), "one.nc");
    std::string other = ed.WriteFile("two.nc", two);
    for (const Case &c : cases) {
        ExpectCompareDialog();
        ExpectResults([&](HeadlessDialog &d) {
            c.act(d);
            d.PressEscape();
        });
        CompareWith(other);
        EXPECT_EQ(View.CurrentRow, c.row) << c.name;
        EXPECT_EQ(View.CaretColumn, 0) << c.name;
        EXPECT_TRUE(ed.ui.CaretVisible()) << c.name;
        // The row is on screen, where the caret is drawn.
        EXPECT_EQ(ed.ui.CaretRow(), View.CaretScreenRow) << c.name;
        EXPECT_EQ(ed.ui.RowTextTrimmed(View.CaretScreenRow)
                      .rfind(NumberedLines(static_cast<int>(c.row) + 1, static_cast<int>(c.row) + 1)
                                 .substr(0, 6),
                             0),
                  0u)
            << c.name;
    }
}

TEST_F(CompareCommandTest, CompareNeedsAnOpenFile) {
    ed.Start();
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_COMPARE));
    ed.Command(IDM_COMPARE);
    EXPECT_TRUE(ed.ui.FileDialogs().empty());
}

TEST_F(CompareCommandTest, PrintResultsPrintsTheReportAllOrTheDifferencesOnly) {
    struct Case {
        bool differencesOnly;
        std::vector<std::string> lines; // after the heading and its two empty lines
    };
    // Each text in its 36 columns after the number of its line, the marker between them; a
    // line only one file has, and a long line's further report lines, have no number.
    auto line = [](std::string one, std::string left, const std::string &marker, std::string two,
                   std::string right) {
        left.resize(36, ' ');
        right.resize(36, ' ');
        one.resize(2, ' ');
        two.resize(2, ' ');
        return one + left + marker + two + right;
    };
    const std::string longLine(40, 'L');
    const Case cases[] = {
        {false,
         {line("1", "N1 G01 X1", "<===> ", "1", "N1 G01 X1"),
          line("2", "N2 G01 X2", "<MOD> ", "2", "N2 CHANGED"),
          line("3", "N3 G01 X3", "<===> ", "3", "N3 G01 X3"), line("", "", "DEL-> ", "4", "N4 NEW"),
          // A piece that is not its text's last keeps its 35 columns.
          line("4", longLine.substr(0, 35), "<===> ", "5", longLine.substr(0, 35)).substr(0, 81),
          line("", longLine.substr(35), "      ", "", longLine.substr(35))}},
        {true,
         {line("2", "N2 G01 X2", "<MOD> ", "2", "N2 CHANGED"),
          line("", "", "DEL-> ", "4", "N4 NEW")}},
    };
    std::string path = ed.Open(NumberedLines(1, 3) + longLine + "\n", "one.nc");
    std::string two =
        ed.WriteFile("two.nc", "N1 G01 X1\nN2 CHANGED\nN3 G01 X3\nN4 NEW\n" + longLine + "\n");
    for (const Case &c : cases) {
        ExpectCompareDialog();
        // Cancel in the print choice returns to the screen; OK closes it for printing.
        ExpectResults([](HeadlessDialog &d) {
            d.Click(IDC_RESULTS_PRINT);
            EXPECT_FALSE(d.Ended());
            EXPECT_EQ(d.Focus(), IDC_RESULTS_SCROLL);
            d.Click(IDC_RESULTS_PRINT);
            EXPECT_TRUE(d.Ended());
        });
        ed.ui.ExpectDialog(IDD_COMPAREPRINT, [](HeadlessDialog &d) { d.Click(IDCANCEL); });
        ed.ui.ExpectDialog(IDD_COMPAREPRINT, [&](HeadlessDialog &d) {
            if (c.differencesOnly) {
                d.Tick(IDC_PRINT_ALL, false);
                d.Tick(IDC_PRINT_DIFFERENCES_ONLY);
            }
            d.Click(IDOK);
        });
        ed.ui.ExpectPrintDialog({});
        CompareWith(two);
        ASSERT_FALSE(ed.ui.PrintedDocuments().empty());
        EXPECT_EQ(ed.ui.PrintedDocuments().back().name, "Compare Results");
        std::vector<std::string> texts = PrintedTexts();
        ASSERT_EQ(texts.size(), 3 + c.lines.size() + 1);
        EXPECT_EQ(texts.back(), "Page 1 of 1");
        texts.pop_back();
        // The heading's names over the texts, past the numbers' columns.
        EXPECT_EQ(texts[0].substr(0, 2 + 2 + path.size()), "    " + path);
        EXPECT_EQ(texts[0].substr(2 + 45 + 2, two.size()), two);
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()), c.lines);
    }
}

TEST_F(CompareCommandTest, AReportThatCannotBeWrittenSaysCannotPrintCompareResults) {
    ed.Open(NumberedLines(1, 3), "one.nc");
    std::string two = ed.WriteFile("two.nc", NumberedLines(2, 3));
    ExpectCompareDialog();
    ExpectResults([](HeadlessDialog &d) {
        // The report's place is taken by a folder.
        fs::create_directory(Compare.Files.ReportFile);
        d.Click(IDC_RESULTS_PRINT);
    });
    ed.ui.ExpectDialog(IDD_COMPAREPRINT, [](HeadlessDialog &d) { d.Click(IDOK); });
    ed.ui.ExpectMessageBox(IDOK, "Cannot print compare results");
    CompareWith(two);
    EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Print Error");
    EXPECT_TRUE(ed.ui.PrintedDocuments().empty());
    fs::remove(Compare.Files.ReportFile);
}

TEST_F(CompareCommandTest, CompareStartShowsTheResultsAndEndsTheEditorAfterExit) {
    std::string one = ed.WriteFile("one.nc", NumberedLines(1, 3));
    std::string two = ed.WriteFile("two.nc", NumberedLines(1, 2) + "N3 CHANGED\n");
    ExpectCompareDialog([&](HeadlessDialog &d) {
        EXPECT_EQ(CompareUi.File1Path, "one.nc");
        EXPECT_EQ(CompareUi.File2Path, "two.nc");
        d.Click(IDC_COMPARE_START);
    });
    ExpectResults([](HeadlessDialog &d) {
        EXPECT_EQ(d.GetText(IDC_RESULTS_FILE1), "one.nc");
        EXPECT_EQ(Pane(d, 2), PaneRow(3, "N3 G01 X3", " MOD  ", 3, "N3 CHANGED"));
        d.Click(IDC_RESULTS_EXIT);
    });
    EXPECT_EQ(ed.Start({"C", "two.nc", "one.nc"}), 0);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_TRUE(ed.ui.Quit());
    EXPECT_EQ(ed.ui.QuitCode(), 0);
    // The work files of the compare are gone with the editor.
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(CompareCommandTest, CompareStartWithIdenticalFilesSaysSoAndEnds) {
    ed.WriteFile("one.nc", NumberedLines(1, 3));
    ed.WriteFile("two.nc", NumberedLines(1, 3));
    ExpectCompareDialog();
    ed.ui.ExpectMessageBox(IDOK, "Files are identical");
    EXPECT_EQ(ed.Start({"--compare", "two.nc", "one.nc"}), 0);
    EXPECT_TRUE(ed.ui.Quit());
}

} // namespace
} // namespace vantor
