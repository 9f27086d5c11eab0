// What users of every desktop editor expect: the title names the file and its unsaved
// changes, keys that change nothing leave the file unmodified, the letter boxes answer to
// Alt, the thumb scrolls as it moves, a long row scrolls sideways with a scroll bar.
#include "app/app.h"
#include "app/main_window.h"
#include "resources/nc_dialog_ids.h"
#include "tests/nc/nc_flows.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

namespace vantor {
namespace {

class DesktopExpectations : public EditorTest {
  protected:
    void Shown() {
        ed.ui.Resize(800, 600);
        ed.ui.Send(WM_SETFOCUS);
    }
    static std::string Rows(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "N" + std::to_string(10 * (i + 1)) + " X" + std::to_string(i) + "\n";
        return text;
    }
};

TEST_F(DesktopExpectations, TheTitleNamesTheFileAndItsUnsavedChanges) {
    ed.Start();
    EXPECT_EQ(ed.ui.WindowTitle(), "Vantor NC Editor");
    std::string path = ed.WriteFile("part.nc", "N10 X1\n");
    ed.ui.ExpectFileDialog(path);
    ed.Key('O', false, true);
    EXPECT_EQ(ed.ui.WindowTitle(), "part.nc \u2014 Vantor NC Editor");
    ed.Type("Q");
    EXPECT_EQ(ed.ui.WindowTitle(), "part.nc * \u2014 Vantor NC Editor");
    ed.Key('S', false, true);
    EXPECT_EQ(ed.ui.WindowTitle(), "part.nc \u2014 Vantor NC Editor");
    ed.Command(IDM_CLOSE);
    EXPECT_EQ(ed.ui.WindowTitle(), "Vantor NC Editor");
}

TEST_F(DesktopExpectations, KeysThatChangeNoTextLeaveTheFileUnmodified) {
    ed.Open("N10 X1\nN20 X2\n");
    Shown();
    ed.Key('Q', false, true); // Ctrl with a letter that is no command
    ed.Key('B', false, true);
    ed.ui.Send(WM_CHAR, 1, 1); // a control character
    ed.Key(VK_BACK);           // at the start of the file
    ed.ui.PressKey(VK_ESCAPE, false, false, 27);
    ed.Key(VK_END);
    ed.Key(VK_RIGHT);
    ed.Key(VK_DELETE); // past the end of the text
    ed.Key(VK_END, false, true);
    ed.Key(VK_DELETE); // on the final row
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    EXPECT_EQ(ed.ui.WindowTitle(), "part.nc \u2014 Vantor NC Editor");
    ed.Command(IDM_EXIT); // no question about saving
    EXPECT_TRUE(ed.ui.Quit());
}

TEST_F(DesktopExpectations, EveryLetterBoxIsTickedWithAltAndItsLetter) {
    for (int dialog : {IDD_SHIFT, IDD_SCALE, IDD_ABS2INCR, IDD_INCR2ABS}) {
        const char *letters =
            dialog == IDD_SHIFT || dialog == IDD_SCALE ? kFactorLetters : kConversionLetters;
        const DialogTemplate *t = FindDialogTemplate(dialog);
        ASSERT_NE(t, nullptr);
        HeadlessDialog d(
            *t, [](DialogView &, unsigned, WPARAM, LPARAM) -> LRESULT { return 0; }, ed.ui);
        for (const char *l = letters; *l; ++l) {
            EXPECT_TRUE(d.PressAlt(*l)) << *l;
            EXPECT_TRUE(d.GetCheck(LetterBoxId(*l))) << *l;
            EXPECT_TRUE(d.PressAlt(static_cast<char>(*l + 32))); // the lower-case key too
            EXPECT_FALSE(d.GetCheck(LetterBoxId(*l))) << *l;
        }
    }
}

TEST_F(DesktopExpectations, AltXTicksXInShift) {
    ed.Open("N10 X1.0 Y1.0\n");
    Shown();
    ed.ui.ExpectDialog(IDD_SHIFT, [](HeadlessDialog &d) {
        Fill(d, IDC_FACTOR, "2");
        Fill(d, IDC_PRECISION, "1");
        EXPECT_TRUE(d.PressAlt('X'));
        d.Click(IDOK);
    });
    ed.ui.ExpectMessageBox(IDOK, "1 row was changed.");
    ed.Command(IDM_SHIFT);
    EXPECT_EQ(ed.StoreRow(0), "N10 X3.0 Y1.0");
}

TEST_F(DesktopExpectations, DraggingTheThumbScrollsTheTextAsItMoves) {
    ed.Open(Rows(200));
    Shown();
    ASSERT_EQ(View.LastScreenRow, 34);
    for (int pos : {1, 3, 2}) {
        ed.Scroll(SB_THUMBTRACK, pos); // the button is still held
        EXPECT_EQ(ed.ScreenRow(0),
                  "N" + std::to_string(10 * (34 * pos + 1)) + " X" + std::to_string(34 * pos));
    }
    ed.Scroll(SB_THUMBPOSITION, 2);
    EXPECT_EQ(View.CurrentRow - View.CaretScreenRow, 68);
    EXPECT_EQ(ed.ui.ScrollPosition(), 2);
}

TEST_F(DesktopExpectations, EndOnALongRowShowsItsEndAndTheSidewaysBarFollows) {
    std::string row;
    for (int i = 0; i < 20; ++i)
        row += "X" + std::to_string(100000000 + i); // 200 characters
    ed.Open(row + "\nN2\n");
    Shown();
    EXPECT_EQ(ed.ui.HScrollHigh(), 256 - 100);
    EXPECT_EQ(ed.ui.HScrollPage(), 100);
    EXPECT_EQ(ed.ui.HScrollPosition(), 0);
    ed.Key(VK_END);
    int first = View.HScrollColumn;
    EXPECT_GT(first, 100);
    EXPECT_EQ(ed.ui.HScrollPosition(), first);
    EXPECT_EQ(ed.ScreenRow(0), row.substr(static_cast<size_t>(first)));
    EXPECT_EQ(ed.ui.CaretColumn(), 200 - first);
    // The bar's thumb moves the view, as it is dragged and when it is let go.
    ed.ui.Send(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(ed.ScreenRow(0), row.substr(40, 101));
    ed.ui.Send(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 0), 0);
    EXPECT_EQ(ed.ScreenRow(0), row.substr(0, 101));
    EXPECT_EQ(ed.ui.HScrollPosition(), 0);
    ed.ui.Send(WM_HSCROLL, MakeWParam(SB_PAGERIGHT, 0), 0);
    EXPECT_EQ(ed.ui.HScrollPosition(), 100);
    // In NC Mode End goes to the end of the layout.
    ed.Command(IDM_NC_MODE);
    ed.Key(VK_HOME);
    ed.Key(VK_END);
    EXPECT_EQ(View.CaretColumn, NcLayoutLength(row.c_str()));
    EXPECT_EQ(ed.ui.CaretColumn(), View.CaretColumn - View.HScrollColumn);
    EXPECT_LT(ed.ui.CaretColumn(), 100);
}

TEST_F(DesktopExpectations, CharacterCode127IsTyped) {
    ed.Open("N10\n");
    Shown();
    ed.ui.Send(WM_CHAR, 127, 1);
    EXPECT_EQ(ed.StoreRow(0), "\x7FN10");
    EXPECT_EQ(View.CaretColumn, 1);
}

TEST_F(DesktopExpectations, ALineScrollOntoAPageBoundaryShowsThePageOfTheTopRow) {
    ed.Open(Rows(200));
    Shown();
    for (int i = 0; i < 34; ++i)
        ed.Key(VK_DOWN); // the caret on the bottom row
    ASSERT_EQ(View.CaretScreenRow, 34);
    for (int i = 0; i < 34; ++i)
        ed.Scroll(SB_LINEDOWN);
    ASSERT_EQ(View.CurrentRow - View.CaretScreenRow, 34);
    EXPECT_EQ(ed.ui.ScrollPosition(), 1);
    ed.Scroll(SB_LINEDOWN); // off the boundary: the caret's page again
    EXPECT_EQ(ed.ui.ScrollPosition(), View.CurrentRow / 34);
}

} // namespace
} // namespace vantor
