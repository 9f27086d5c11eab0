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
        EXPECT_EQ(Pane(d, 0), PaneRow("N10 G01 X1", " <==> ", "N10 G01 X1"));
        EXPECT_EQ(Pane(d, 1), PaneRow("EDIT N20 G01 X2", " MOD  ", "N20 G01 X2"));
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
        EXPECT_EQ(Pane(d, 3), PaneRow("", " DEL> ", "N4 G01 X4"));
        d.Click(IDC_RESULTS_EXIT);
    });
    CompareWith(two);
    // The engine's files are closed once the results are left; nothing of them is open.
    EXPECT_LT(Compare.WindowA.Handle, 0);
    EXPECT_LT(Compare.ResultHandle, 0);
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
    // Each text in its 36 columns, the marker between them.
    auto line = [](std::string left, const std::string &marker, std::string right) {
        left.resize(36, ' ');
        right.resize(36, ' ');
        return left + marker + right;
    };
    const Case cases[] = {
        {false,
         {line("N1 G01 X1", "<===> ", "N1 G01 X1"), line("N2 G01 X2", "<MOD> ", "N2 CHANGED"),
          line("N3 G01 X3", "<===> ", "N3 G01 X3")}},
        {true, {line("N2 G01 X2", "<MOD> ", "N2 CHANGED")}},
    };
    std::string path = ed.Open(NumberedLines(1, 3), "one.nc");
    std::string two = ed.WriteFile("two.nc", "N1 G01 X1\nN2 CHANGED\nN3 G01 X3\n");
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
        EXPECT_EQ(texts[0].substr(0, 2 + path.size()), "  " + path);
        EXPECT_EQ(texts[0].substr(45, two.size()), two);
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
        EXPECT_EQ(Pane(d, 2), PaneRow("N3 G01 X3", " MOD  ", "N3 CHANGED"));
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
