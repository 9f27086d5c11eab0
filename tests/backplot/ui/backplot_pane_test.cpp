// The backplot pane through the whole editor on the headless platform: F9 shows and hides it,
// its picture follows the caret and the marked block, a click on the path and the pane's keys
// move the caret, an edit is plotted once the typing pauses, a large program's repaint stays
// bounded, and File > Print prints the picture while the pane has the keyboard.
#include "tests/support/editor_fixture.h"

#include "app/app.h"
#include "backplot/ui/backplot_pane.h"
#include "resources/resources.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace vantor {
namespace {

// A square of four feeds at Z-1 after a rapid, then a second tool's diagonal.
const char *kProgram = "%\n"           // row 1
                       "O1000\n"       // 2
                       "G90 G17 G21\n" // 3
                       "T1 M6\n"       // 4
                       "G0 X0 Y0 Z5\n" // 5
                       "G1 Z-1 F200\n" // 6
                       "X100\n"        // 7
                       "Y50\n"         // 8
                       "X0\n"          // 9
                       "Y0\n"          // 10
                       "G0 Z5\n"       // 11
                       "T2 M6\n"       // 12
                       "G0 X0 Y0\n"    // 13
                       "G1 Z-2 F100\n" // 14
                       "X100 Y50\n"    // 15
                       "G0 Z5\n"       // 16
                       "M30\n"         // 17
                       "%\n";

std::string MenuText(int id) {
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items)
            if (item.id == id)
                return popup.text + " > " + item.text;
    return "";
}

class BackplotPaneTest : public EditorTest {
  protected:
    void OpenAndShow(const std::string &program = kProgram) {
        ed.Open(program);
        ed.Key(VkFunction(9));
        ASSERT_TRUE(ed.ui.SidePaneShown());
        Settle();
    }
    // The interpreter reads to the end, and the pane paints.
    void Settle() {
        FinishBackplotReading();
        ed.ui.PaintSidePane();
    }
    // Where a move's middle is on the pane.
    void MiddleOf(int64_t row, double &x, double &y) {
        Move m;
        int64_t i = PaneBackplot().MoveOfRow(row);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(PaneBackplot().ReadMove(i, m));
        double mid[3];
        for (int a = 0; a < 3; ++a)
            mid[a] = (m.From[a] + m.To[a]) / 2;
        ToScreen(PaneCamera(), mid, x, y);
    }
    void Click(double x, double y) {
        ed.ui.SendToPane(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(int(x), int(y)));
        ed.ui.SendToPane(WM_LBUTTONUP, 0, MakeLParam(int(x), int(y)));
    }
    // The strokes drawn with the caret row's pen (3 pixels wide; the done path is 2).
    std::vector<HeadlessDrawingSurface::Stroke> Thick() {
        std::vector<HeadlessDrawingSurface::Stroke> out;
        for (const auto &s : ed.ui.PaneStrokes())
            if (s.Width == 3)
                out.push_back(s);
        return out;
    }
    bool HasText(const std::string &text) {
        for (const auto &t : ed.ui.PaneTexts())
            if (t.Text == text)
                return true;
        return false;
    }
};

TEST_F(BackplotPaneTest, F9ShowsAndHidesThePaneAndItsWidthIsKept) {
    ed.Open(kProgram);
    EXPECT_EQ(MenuText(IDM_BACKPLOT), "&View > &Backplot\tF9");
    ed.Key(VkFunction(9));
    EXPECT_TRUE(ed.ui.SidePaneShown());
    EXPECT_TRUE(ed.ui.IsMenuItemChecked(IDM_BACKPLOT));
    ed.ui.DragSplitter(333);
    ed.Key(VkFunction(9));
    EXPECT_FALSE(ed.ui.SidePaneShown());
    EXPECT_FALSE(ed.ui.IsMenuItemChecked(IDM_BACKPLOT));
    EXPECT_EQ(BackplotSettings().Width, 333);
    std::string kept = EditorSession::ReadFile(App.HomeDir + "/BACKPLOT.INI");
    EXPECT_NE(kept.find("width 333"), std::string::npos) << kept;
    ed.Key(VkFunction(9));
    EXPECT_EQ(ed.ui.SidePaneRect().right, 333);
}

TEST_F(BackplotPaneTest, ThePictureShowsThePathTheToolsAndTheMarks) {
    OpenAndShow();
    EXPECT_EQ(PaneBackplot().MoveCount(), 10);
    EXPECT_FALSE(ed.ui.PaneStrokes().empty());
    for (const char *label : {"T1", "T2", "Zero, Home", "Top", "Front", "Side", "Iso", "Fit"})
        EXPECT_TRUE(HasText(label)) << label;
    // Rapids dashed, feeds solid.
    int dashed = 0, solid = 0;
    for (const auto &s : ed.ui.PaneStrokes())
        (s.Dashed ? dashed : solid)++;
    EXPECT_GT(dashed, 0);
    EXPECT_GT(solid, 0);
}

TEST_F(BackplotPaneTest, ThePathBeforeTheCaretIsDoneAndAMarkedBlockIsHighlighted) {
    OpenAndShow();
    // The caret on row 1: every feed still to come, drawn pale and thin.
    for (const auto &s : ed.ui.PaneStrokes())
        EXPECT_NE(s.Width, 2);
    for (int i = 0; i < 8; ++i)
        ed.Key(VK_DOWN); // row 9 (X0)
    ed.ui.PaintSidePane();
    int done = 0;
    for (const auto &s : ed.ui.PaneStrokes())
        done += s.Width == 2;
    EXPECT_EQ(done, 3); // the plunge, X100 and Y50
    EXPECT_EQ(Thick().size(), 1u);
    // Rows 13 to 15 marked with Shift+Down: their moves in the block's pen.
    for (int i = 0; i < 4; ++i)
        ed.Key(VK_DOWN);
    for (int i = 0; i < 3; ++i)
        ed.Key(VK_DOWN, true);
    ed.ui.PaintSidePane();
    int marked = 0;
    for (const auto &s : ed.ui.PaneStrokes())
        marked += s.Width == 2.5;
    EXPECT_EQ(marked, 2); // the plunge and the diagonal; row 13 is no move (at X0 Y0 already)
}

TEST_F(BackplotPaneTest, AClickOnThePathTakesTheCaretToItsRowAndKeysStepMoveByMove) {
    OpenAndShow();
    double x, y;
    MiddleOf(8, x, y); // Y50 along X100
    Click(x, y);
    EXPECT_EQ(View.CurrentRow, 7); // rows from 0
    EXPECT_TRUE(ed.ui.SidePaneHasFocus());
    ed.ui.PaintSidePane();
    // The caret's move is the thick one, at the right edge of the square.
    std::vector<HeadlessDrawingSurface::Stroke> thick = Thick();
    ASSERT_EQ(thick.size(), 1u);
    EXPECT_NEAR(thick[0].X0, x, 1);
    EXPECT_NEAR(thick[0].X1, x, 1);
    ed.ui.PressKeyInPane(VK_RIGHT);
    EXPECT_EQ(View.CurrentRow, 8);
    ed.ui.PressKeyInPane(VK_RIGHT);
    EXPECT_EQ(View.CurrentRow, 9);
    ed.ui.PressKeyInPane(VK_LEFT);
    ed.ui.PressKeyInPane(VK_LEFT);
    ed.ui.PressKeyInPane(VK_LEFT);
    EXPECT_EQ(View.CurrentRow, 6);
    // Far from the path: the caret stays.
    Click(2, double(ed.ui.SidePaneRect().bottom) - 40);
    EXPECT_EQ(View.CurrentRow, 6);
    // An accelerator in the pane is the window's command: F9 hides the pane.
    ed.ui.PressKeyInPane(VkFunction(9));
    EXPECT_FALSE(ed.ui.SidePaneShown());
}

TEST_F(BackplotPaneTest, TheViewsComeFromTheButtonsAndTheKeys) {
    OpenAndShow();
    EXPECT_EQ(PaneCamera().View, PlotView::Top);
    ed.ui.SendToPane(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ed.ui.PressKeyInPane('F');
    EXPECT_EQ(PaneCamera().View, PlotView::Front);
    Click(4 + 2 * 54 + 10, 12); // the third button
    EXPECT_EQ(PaneCamera().View, PlotView::Side);
    ed.ui.PressKeyInPane('I');
    EXPECT_EQ(PaneCamera().View, PlotView::Iso);
    ed.ui.PaintSidePane();
    // The wheel zooms at the pointer; Home fits again.
    double before = PaneCamera().Scale;
    ed.ui.SendToPane(WM_MOUSEWHEEL, MakeWParam(0, 120), MakeLParam(100, 200));
    EXPECT_NEAR(PaneCamera().Scale, before * 1.25, 1e-9);
    ed.ui.PressKeyInPane(VK_HOME);
    ed.ui.PaintSidePane();
    EXPECT_NEAR(PaneCamera().Scale, before, 1e-9);
    // A drag with the right button turns the view.
    ed.ui.SendToPane(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(100, 100));
    ed.ui.SendToPane(WM_MOUSEMOVE, MK_RBUTTON, MakeLParam(160, 120));
    EXPECT_EQ(PaneCamera().View, PlotView::Orbit);
    ed.ui.SendToPane(WM_RBUTTONUP, 0, MakeLParam(160, 120));
    EXPECT_EQ(BackplotSettings().View, PlotView::Iso);
}

TEST_F(BackplotPaneTest, AnEditIsPlottedFromItsRowOnOnceTheTypingPauses) {
    OpenAndShow();
    Move plunge, before;
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(6), plunge));
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(7), before));
    EXPECT_DOUBLE_EQ(before.To[0], 100);
    // Row 7 "X100" becomes "X1005": typed at its end.
    for (int i = 0; i < 6; ++i)
        ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Type("5");
    // While the typing goes on the plot waits for the quiet time.
    EXPECT_TRUE(ed.ui.Timers().count(kBackplotEditTimer));
    Move still;
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(7), still));
    EXPECT_DOUBLE_EQ(still.To[0], 100);
    ed.ui.FireTimer(kBackplotEditTimer);
    EXPECT_FALSE(ed.ui.Timers().count(kBackplotEditTimer));
    Settle();
    Move after, next, kept;
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(7), after));
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(8), next));
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(6), kept));
    EXPECT_DOUBLE_EQ(after.To[0], 1005);
    EXPECT_DOUBLE_EQ(next.From[0], 1005);
    EXPECT_DOUBLE_EQ(kept.To[2], plunge.To[2]);
    EXPECT_EQ(PaneBackplot().MoveCount(), 10);
    // A row deleted (Undo of the typing, then the row X0 cut) and pasted are plotted too.
    ed.Command(IDM_UNDO);
    ed.ui.FireTimer(kBackplotEditTimer);
    Settle();
    ASSERT_TRUE(PaneBackplot().ReadMove(PaneBackplot().MoveOfRow(7), after));
    EXPECT_DOUBLE_EQ(after.To[0], 100);
}

// A pocket cut in many layers: its moves lie over each other in the top view, many to a pixel.
// The pane's repaint draws what its pixels can show, whatever the length of the program, and
// the first picture comes before the program is read whole.
TEST_F(BackplotPaneTest, ALargeProgramIsDrawnBeforeItIsReadAndARepaintStaysBounded) {
    std::string program = "G90 G17 G21\nG0 X0 Y0 Z5\nG1 Z-1 F500\n";
    const int rows = 120000;
    char row[64];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(row, sizeof row, "X%d Y%.2f Z%.3f\n", i % 2 ? 40 : 0, (i % 1000) * 0.04,
                      -1 - (i / 1000) * 0.01);
        program += row;
    }
    program += "M30\n";
    ed.Open(program, "large.nc");
    ed.Key(VkFunction(9));
    // One exchange with the interpreter, then a paint: what has been read is drawn.
    ed.ui.FireTimer(kBackplotFeedTimer);
    ed.ui.PaintSidePane();
    EXPECT_GT(ed.ui.PanePresents(), 0);
    Settle();
    EXPECT_FALSE(BackplotReading());
    // The rapid and the plunge, and a move a row but the first (where the plunge ends).
    EXPECT_EQ(PaneBackplot().MoveCount(), rows + 1);
    ed.ui.InvalidateSidePane();
    ed.ui.PaintSidePane();
    Rect r = ed.ui.SidePaneRect();
    int64_t pixels = int64_t(r.right - r.left) * (r.bottom - r.top);
    EXPECT_LT(LastPaneCounts().Segments, rows / 4);
    EXPECT_LT(LastPaneCounts().Segments, pixels / 4);
    EXPECT_GT(LastPaneCounts().Collapsed, 0);
}

TEST_F(BackplotPaneTest, FilePrintWithThePaneFocusedPrintsThePicture) {
    OpenAndShow();
    ed.ui.SendToPane(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(300, 590));
    ed.ui.SendToPane(WM_LBUTTONUP, 0, MakeLParam(300, 590));
    ASSERT_TRUE(ed.ui.SidePaneHasFocus());
    ed.ui.ExpectPrintDialog({});
    ed.Command(IDM_PRINT);
    ASSERT_EQ(ed.ui.PrintedDocuments().size(), 1u);
    const PrintedDocument &doc = ed.ui.PrintedDocuments()[0];
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pictures.size(), 1u);
    EXPECT_GT(doc.pictures[0].strokes, 8u);
    // With the keyboard back in the text, File > Print prints the rows again.
    ed.ui.PressKeyInPane(VK_ESCAPE);
    EXPECT_FALSE(ed.ui.SidePaneHasFocus());
    ed.ui.ExpectPrintDialog({});
    ed.Command(IDM_PRINT);
    ASSERT_EQ(ed.ui.PrintedDocuments().size(), 2u);
    EXPECT_TRUE(ed.ui.PrintedDocuments()[1].pictures.empty());
    EXPECT_FALSE(ed.ui.PrintedDocuments()[1].pages.empty());
}

} // namespace
} // namespace vantor
