// Move To Row (dialog 900) and Move To Line Number (dialog 1000).
#include "tests/view/view_test_support.h"

namespace vantor {
namespace {

class MoveTo : public ViewTest {};

TEST_F(MoveTo, RowDialogShowsTheRowAtTheTop) {
    Open(Rows(100));
    MoveRight(3);
    ed.ui.ExpectDialog(IDD_ROW_GOTO, [](HeadlessDialog &d) {
        EXPECT_EQ(d.Template().caption, "MOVE TO ROW");
        d.Type(105, "5x0");
        EXPECT_EQ(d.GetText(105), "50");
        d.PressEnter();
    });
    ed.Command(IDM_ROW_GOTO);
    EXPECT_EQ(View.CurrentRow, 49);
    EXPECT_EQ(ed.ScreenRow(0), RowText(49));
    Caret(0, 0);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ROW), "50");
}

TEST_F(MoveTo, RowNumbersOutsideTheFileKeepTheDialogOpen) {
    Open(Rows(4)); // LastRow 4: rows 1 to 4 can be reached
    for (const char *typed : {"0", "", "5", "999999999"}) {
        SCOPED_TRACE(typed);
        int beeps = ed.ui.Beeps();
        ed.ui.ExpectMessageBox(IDOK, "'Row Number' must be between 1 and 4");
        ed.ui.ExpectDialog(IDD_ROW_GOTO, [typed](HeadlessDialog &d) {
            d.Type(105, typed);
            d.PressEnter();
            EXPECT_FALSE(d.Ended());
            d.Clear(105);
            d.Type(105, "4");
            d.PressEnter();
        });
        ed.Command(IDM_ROW_GOTO);
        EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
        ASSERT_FALSE(ed.ui.MessageBoxes().empty());
        EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Move To Row Number");
        EXPECT_EQ(ed.ui.MessageBoxes().back().flags & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(View.CurrentRow, 3);
    }
}

TEST_F(MoveTo, CancelLeavesTheRowButTheViewShowsItAtTheTop) {
    Open(Rows(100));
    MoveDown(7);
    ed.ui.ExpectDialog(IDD_ROW_GOTO, [](HeadlessDialog &d) {
        d.Type(105, "50");
        d.PressEscape();
    });
    ed.Command(IDM_ROW_GOTO);
    EXPECT_EQ(View.CurrentRow, 7);
    EXPECT_EQ(ed.ScreenRow(0), RowText(7));
    Caret(0, 0);
}

TEST_F(MoveTo, LineNumberFindsTheFirstBlockWithThatNumber) {
    Open("G90\nN0010 X1\nN10 X2\n N30 X3\n/N40\nn25 Y1\nN99999999999999999999\n");
    struct Case {
        const char *typed;
        RowIndex row; // -1: not found
    } cases[] = {
        {"10", 1}, {"0010", 1}, {"25", 5}, {"30", -1}, {"40", -1}, {"7", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ed.Key(VK_HOME, false, true);
        if (c.row < 0)
            ed.ui.ExpectMessageBox(IDOK, std::string("Line Number '") + c.typed + "' not found.");
        bool endedBeforeTheMessage = false;
        ed.ui.ExpectDialog(IDD_LINE_GOTO, [&](HeadlessDialog &d) {
            EXPECT_EQ(d.Template().caption, "MOVE TO LINE NUMBER");
            d.Type(101, c.typed);
            size_t boxes = ed.ui.MessageBoxes().size();
            d.PressEnter();
            endedBeforeTheMessage = d.Ended();
            EXPECT_EQ(ed.ui.MessageBoxes().size(), boxes + (c.row < 0 ? 1 : 0));
        });
        ed.Command(IDM_LINE_GOTO);
        EXPECT_TRUE(endedBeforeTheMessage);
        EXPECT_EQ(View.CurrentRow, c.row < 0 ? 0 : c.row);
        if (c.row < 0) {
            EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Move To Line Number");
        }
        EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    }
}

TEST_F(MoveTo, FindLineNumberSkipsTheFinalRowAndRowsWithoutDigits) {
    Open("N\nNX5\nN5\n");
    EXPECT_EQ(FindLineNumber(5), 2);
    EXPECT_EQ(FindLineNumber(0), -1);
}

TEST_F(MoveTo, DialogTemplatesCarryTheirFieldsAndButtons) {
    for (int id : {IDD_ROW_GOTO, IDD_LINE_GOTO}) {
        const DialogTemplate *t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        const ControlTemplate *field = t->Find(id == IDD_ROW_GOTO ? 105 : 101);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->kind, ControlKind::Edit);
        EXPECT_EQ(field->controlString, "@LIMIT(9)@INCLUDE(0123456789)");
        ASSERT_NE(t->Find(IDOK), nullptr);
        EXPECT_EQ(t->Find(IDOK)->kind, ControlKind::DefaultButton);
        EXPECT_EQ(t->Find(IDOK)->text, "OK");
        ASSERT_NE(t->Find(IDCANCEL), nullptr);
        EXPECT_EQ(t->Find(IDCANCEL)->text, "Cancel");
        bool labelled = false;
        for (const ControlTemplate &c : t->controls)
            labelled |= c.kind == ControlKind::Label &&
                        c.text == (id == IDD_ROW_GOTO ? "ROW NO:" : "LINE NO:");
        EXPECT_TRUE(labelled);
    }
}

} // namespace
} // namespace vantor
