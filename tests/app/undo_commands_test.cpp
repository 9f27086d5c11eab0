// Undo and Redo as the user meets them: every kind of edit undone, redone and saved, long
// mixed sequences, undo across a save, the modified flag, the caret and the menu items.
#include "app/main_window.h"
#include "resources/search_dialog_ids.h"
#include "store/block_buffer.h"
#include "store/undo.h"
#include "tests/macros/macro_test_support.h"
#include "tests/nc/nc_flows.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace vantor {
namespace {

// CR LF lines with one LF line among them: a row restored as anything but the file's own
// bytes would come back with the other line end.
const std::string kProgram = "%\r\nO1000\r\nN10 G90 G21\r\nN20 G00 X1.5 Y2.\nN30 G01 Z-1. F100\r\n"
                             "N40 X3.25\r\nN50 Y-0.5\r\nN60 M30\r\n%\r\n";

// What a save would write now (the store's own writer), without saving.
std::string SavedNow() {
    std::string path;
    EXPECT_TRUE(SaveWorkingCopy(&path).ok());
    std::string text = EditorSession::ReadFile(path);
    std::remove(path.c_str());
    return text;
}

void Undo(EditorSession &ed) { ed.Key('Z', false, true); }
void Redo(EditorSession &ed) { ed.Key('Y', false, true); }
void Save(EditorSession &ed) { ed.Key('S', false, true); }

void CaretTo(EditorSession &ed, RowIndex row, int column) {
    ed.Key(VK_LEFT);              // a plain key ends a marking
    ed.Key(VK_HOME, false, true); // Ctrl+Home: the first row
    for (RowIndex r = 0; r < row; ++r)
        ed.Key(VK_DOWN);
    for (int c = 0; c < column; ++c)
        ed.Key(VK_RIGHT);
}

// Marks `count` rows from `row` on with Shift+Down, as the user does.
void MarkRows(EditorSession &ed, RowIndex row, int count) {
    CaretTo(ed, row, 0);
    for (int i = 0; i < count; ++i)
        ed.Key(VK_DOWN, true);
}

void MarkText(EditorSession &ed, RowIndex row, int column, int count) {
    CaretTo(ed, row, column);
    for (int i = 0; i < count; ++i)
        ed.Key(VK_RIGHT, true);
}

struct EditKind {
    const char *name;
    std::function<void(EditorSession &)> edit;
    bool changesFileOnDisk = false; // the merge writes the file itself
    int steps = 1;                  // undo steps the edit makes
};

const EditKind kEditKinds[] = {
    {"TypingOnARow",
     [](EditorSession &ed) {
         CaretTo(ed, 3, 4);
         ed.Type(" G17");
         ed.Key(VK_DOWN);
     }},
    {"TypingOnTheFinalRow", // the command that follows ends the typing
     [](EditorSession &ed) {
         ed.Key(VK_END, false, true);
         ed.Type("N70 M02");
     }},
    {"EnterSplitsARow",
     [](EditorSession &ed) {
         CaretTo(ed, 4, 8);
         ed.Type("\n");
     }},
    {"EnterAtColumnZero",
     [](EditorSession &ed) {
         CaretTo(ed, 2, 0);
         ed.Type("\n");
     }},
    {"TypingThenEnter", // the typing, then the split: two steps
     [](EditorSession &ed) {
         CaretTo(ed, 5, 3);
         ed.Type("9\n");
     },
     false, 2},
    {"CtrlEnterCutsTheRowOff",
     [](EditorSession &ed) {
         CaretTo(ed, 4, 7);
         ed.Key(VK_RETURN, false, true);
     }},
    {"CtrlEnterAtColumnZeroDeletesTheRow",
     [](EditorSession &ed) {
         CaretTo(ed, 6, 0);
         ed.Key(VK_RETURN, false, true);
     }},
    {"BackspaceJoinsRows",
     [](EditorSession &ed) {
         CaretTo(ed, 3, 0);
         ed.Key(VK_BACK);
     }},
    {"DeleteJoinsRows",
     [](EditorSession &ed) {
         CaretTo(ed, 6, 0);
         ed.Key(VK_END);
         ed.Key(VK_DELETE);
     }},
    {"CutRows",
     [](EditorSession &ed) {
         MarkRows(ed, 2, 3);
         ed.Key('X', false, true);
     }},
    {"CutTextInARow",
     [](EditorSession &ed) {
         MarkText(ed, 3, 4, 4);
         ed.Key('X', false, true);
     }},
    {"PasteRows",
     [](EditorSession &ed) {
         MarkRows(ed, 2, 2);
         ed.Key('C', false, true);
         CaretTo(ed, 7, 0);
         ed.Key('V', false, true);
     }},
    {"PasteTextInARow",
     [](EditorSession &ed) {
         MarkText(ed, 3, 0, 4);
         ed.Key('C', false, true);
         CaretTo(ed, 6, 3);
         ed.Key('V', false, true);
     }},
    {"PasteOverAMarkedBlock",
     [](EditorSession &ed) {
         MarkRows(ed, 1, 1);
         ed.Key('C', false, true);
         MarkRows(ed, 4, 2);
         ed.Key('V', false, true);
     }},
    {"DeleteRows",
     [](EditorSession &ed) {
         MarkRows(ed, 1, 4);
         ed.Key(VK_DELETE);
     }},
    {"DeleteTextInARow",
     [](EditorSession &ed) {
         MarkText(ed, 4, 4, 4);
         ed.Key(VK_DELETE);
     }},
    {"Merge",
     [](EditorSession &ed) {
         std::string source = ed.WriteFile("sub.nc", "G17\r\nG40 G49\r\n");
         CaretTo(ed, 3, 0);
         ed.ui.ExpectMessageBox(IDYES, "Merge function");
         ed.ui.ExpectFileDialog(source);
         ed.Command(IDM_MERGE);
     },
     true},
    {"Renumber",
     [](EditorSession &ed) {
         Renumber(ed, {"100", "5", "4", "0", false});
     }},
    {"StripLineNumbers", [](EditorSession &ed) { Strip(ed); }},
    {"Shift", [](EditorSession &ed) { Shift(ed, "1.5", "3", "XY"); }},
    {"Scale", [](EditorSession &ed) { Scale(ed, "2", "2", "XYZ"); }},
    {"AbsoluteToIncremental", [](EditorSession &ed) { AbsToIncr(ed, "4", "XY"); }},
    {"IncrementalToAbsolute",
     [](EditorSession &ed) {
         // The program is absolute: G91 makes its moves incremental for the pass to convert.
         CaretTo(ed, 2, 7);
         ed.Key(VK_BACK);
         ed.Type("1");
         IncrToAbs(ed, "4", "XY");
     },
     false, 3}, // the typing (deleting and typing) and the pass
    {"RenumberMarkedRows",
     [](EditorSession &ed) {
         MarkRows(ed, 3, 2);
         Renumber(ed, {"7", "1", "2", "0", false});
     }},
};

class EachEditKind : public ::testing::TestWithParam<EditKind> {};

// Each kind of edit: the edit saved gives the file after; in another session, the edit
// undone gives the file before byte for byte, redone and saved the file after, and undone
// across that save and saved again the file before.
TEST_P(EachEditKind, UndoRedoAndSaveGiveTheFilesBeforeAndAfter) {
    const EditKind &kind = GetParam();
    std::string after;
    {
        EditorSession ed;
        std::string path = ed.Open(kProgram);
        kind.edit(ed);
        ASSERT_EQ(Store.Modified, 1);
        Save(ed);
        after = EditorSession::ReadFile(path);
        ASSERT_NE(after, kProgram) << "the edit changed nothing";
        ed.ExpectNoSurprises();
    }
    EditorSession ed;
    std::string path = ed.Open(kProgram);
    kind.edit(ed);
    for (int i = 0; i < kind.steps; ++i)
        Undo(ed);
    EXPECT_TRUE(SavedNow() == kProgram) << SavedNow();
    EXPECT_EQ(Store.Modified, kind.changesFileOnDisk ? 1 : 0);
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_UNDO));
    EXPECT_TRUE(ed.ui.IsMenuItemEnabled(IDM_REDO));

    for (int i = 0; i < kind.steps; ++i)
        Redo(ed);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_TRUE(ed.ui.IsMenuItemEnabled(IDM_UNDO));
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_REDO));
    Save(ed);
    EXPECT_TRUE(EditorSession::ReadFile(path) == after);
    EXPECT_EQ(Store.Modified, 0);

    // Across the save: the rows of the file as it was before it come back.
    for (int i = 0; i < kind.steps; ++i)
        Undo(ed);
    EXPECT_EQ(Store.Modified, 1);
    Save(ed);
    EXPECT_TRUE(EditorSession::ReadFile(path) == kProgram);
    EXPECT_EQ(Store.Modified, 0);
    ed.ExpectNoSurprises();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachEditKind, ::testing::ValuesIn(kEditKinds),
                         [](const auto &info) { return std::string(info.param.name); });

class UndoCommandsTest : public EditorTest {
  protected:
    bool Enabled(int id) const { return ed.ui.IsMenuItemEnabled(id); }
};

// Ten edits; after each, the file a save would write and the modified flag. Undone in part,
// redone in part, a new edit in between, with a save in the middle.
TEST_F(UndoCommandsTest, MixedSequenceUndoneAndRedoneInPart) {
    std::string path = ed.Open(kProgram);
    const std::vector<std::function<void()>> edits = {
        [&] { CaretTo(ed, 2, 0), ed.Type("(A)"), ed.Key(VK_DOWN); },
        [&] { CaretTo(ed, 4, 5), ed.Type("\n"); },
        [&] { MarkRows(ed, 6, 2), ed.Key(VK_DELETE); },
        [&] {
            Renumber(ed, {"10", "10", "3", "0", false});
        },
        [&] {
            MarkRows(ed, 1, 2), ed.Key('C', false, true), CaretTo(ed, 0, 0),
                ed.Key('V', false, true);
        },
        [&] { CaretTo(ed, 5, 0), ed.Key(VK_BACK); },
        [&] { Shift(ed, "0.25", "3", "X"); },
        [&] { MarkText(ed, 3, 0, 3), ed.Key('X', false, true); },
        [&] { CaretTo(ed, 1, 2), ed.Type("77"), ed.Key(VK_UP); },
        [&] { Strip(ed); },
    };
    std::vector<std::string> states = {SavedNow()};
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i]();
        states.push_back(SavedNow());
        ASSERT_NE(states[i + 1], states[i]) << "edit " << i << " changed nothing";
        if (i == 4) {
            Save(ed); // the state after edit 5 is the file on disk from now on
            ASSERT_EQ(EditorSession::ReadFile(path), states[5]);
        }
    }
    auto expectAt = [&](size_t k, const char *when) {
        EXPECT_TRUE(SavedNow() == states[k]) << when << ": not the state after edit " << k;
        EXPECT_EQ(Store.Modified, k == 5 ? 0 : 1) << when;
    };
    for (int i = 0; i < 4; ++i)
        Undo(ed);
    expectAt(6, "four undone");
    Undo(ed);
    expectAt(5, "five undone");
    Undo(ed);
    expectAt(4, "six undone, across the save");
    Redo(ed);
    Redo(ed);
    Redo(ed);
    expectAt(7, "three redone");
    // A new edit: the redo steps go.
    CaretTo(ed, 0, 0);
    ed.Type("(NEW)");
    ed.Key(VK_DOWN);
    std::string branched = SavedNow();
    EXPECT_FALSE(Enabled(IDM_REDO));
    Redo(ed);
    EXPECT_EQ(SavedNow(), branched);
    Undo(ed);
    expectAt(7, "the new edit undone");
    Redo(ed);
    EXPECT_EQ(SavedNow(), branched) << "redo gives the new edit back, not edit 8";
    Undo(ed);
    for (int i = 0; i < 7; ++i)
        Undo(ed);
    expectAt(0, "everything undone");
    EXPECT_FALSE(Enabled(IDM_UNDO));
    Save(ed);
    EXPECT_TRUE(EditorSession::ReadFile(path) == kProgram);
    for (int i = 0; i < 3; ++i)
        Redo(ed);
    EXPECT_TRUE(SavedNow() == states[3]) << "the save kept the redo steps";
    EXPECT_EQ(Store.Modified, 1);
    for (int i = 0; i < 3; ++i)
        Undo(ed);
    EXPECT_EQ(Store.Modified, 0) << "back at the state on disk";
    EXPECT_TRUE(SavedNow() == kProgram);
}

// Undo, Save, then Ctrl+Y: the undone edit comes back, and Ctrl+Z takes it back to the
// saved file again.
TEST_F(UndoCommandsTest, RedoAfterASaveRedoesAndUndoReturnsToTheSavedState) {
    std::string path = ed.Open(kProgram);
    CaretTo(ed, 2, 0);
    ed.Type("(A)");
    ed.Key(VK_DOWN);
    CaretTo(ed, 4, 3);
    ed.Type("\n");
    std::string both = SavedNow();
    Undo(ed);
    std::string first = SavedNow();
    Save(ed);
    ASSERT_EQ(EditorSession::ReadFile(path), first);
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_TRUE(Enabled(IDM_REDO));
    Redo(ed);
    EXPECT_EQ(SavedNow(), both);
    EXPECT_EQ(Store.Modified, 1);
    Undo(ed);
    EXPECT_EQ(SavedNow(), first);
    EXPECT_EQ(Store.Modified, 0);
    Undo(ed);
    EXPECT_TRUE(SavedNow() == kProgram);
    EXPECT_EQ(Store.Modified, 1);
    Redo(ed);
    Redo(ed);
    Save(ed);
    EXPECT_EQ(EditorSession::ReadFile(path), both);
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(UndoCommandsTest, ModifiedFollowsTheSavedState) {
    std::string path = ed.Open(kProgram);
    EXPECT_EQ(Store.Modified, 0);
    CaretTo(ed, 1, 0);
    ed.Type("X");
    ed.Key(VK_DOWN);
    EXPECT_EQ(Store.Modified, 1);
    Undo(ed);
    EXPECT_EQ(Store.Modified, 0);
    Redo(ed);
    EXPECT_EQ(Store.Modified, 1);
    Save(ed);
    EXPECT_EQ(Store.Modified, 0);
    Undo(ed);
    EXPECT_EQ(Store.Modified, 1);
    Redo(ed);
    EXPECT_EQ(Store.Modified, 0);
    // Close without the save question: the file is as saved.
    ed.Command(IDM_CLOSE);
    EXPECT_EQ(EditorSession::ReadFile(path), "%\r\nXO1000\r\n" + kProgram.substr(10));
}

TEST_F(UndoCommandsTest, UndoAcrossASaveAsUnderAnotherName) {
    std::string path = ed.Open(kProgram);
    CaretTo(ed, 2, 0);
    ed.Type("(A)");
    std::string other = ed.home + "/other.nc";
    ed.ui.ExpectFileDialog(other);
    ed.Command(IDM_SAVEAS);
    ASSERT_EQ(Store.CurrentFile, other);
    EXPECT_EQ(Store.Modified, 0);
    Undo(ed);
    EXPECT_EQ(Store.Modified, 1);
    Save(ed);
    EXPECT_TRUE(EditorSession::ReadFile(other) == kProgram);
    EXPECT_TRUE(EditorSession::ReadFile(path) == kProgram);
}

TEST_F(UndoCommandsTest, UndoOfAMergeThenExitWithoutSavingLeavesTheFileAsItWas) {
    std::string path = ed.Open(kProgram);
    std::string source = ed.WriteFile("sub.nc", "G17\r\n");
    ed.ui.ExpectMessageBox(IDYES, "Merge function");
    ed.ui.ExpectFileDialog(source);
    ed.Command(IDM_MERGE);
    EXPECT_NE(EditorSession::ReadFile(path), kProgram);
    Undo(ed);
    EXPECT_EQ(SavedNow(), kProgram);
    EXPECT_EQ(Store.Modified, 1) << "the merged file is still on disk";
    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.Command(IDM_EXIT);
    EXPECT_TRUE(EditorSession::ReadFile(path) == kProgram);
}

TEST_F(UndoCommandsTest, TheMenuItemsAndTheirStates) {
    const MenuItem *undo = nullptr;
    const MenuItem *redo = nullptr;
    for (const MenuPopup &p : MainMenu())
        for (const MenuItem &i : p.items) {
            if (i.id == IDM_UNDO && p.text == "&Edit")
                undo = &i;
            if (i.id == IDM_REDO && p.text == "&Edit")
                redo = &i;
        }
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text, "&Undo\tCtrl+Z");
    EXPECT_EQ(redo->text, "&Redo\tCtrl+Y");
    EXPECT_EQ(HelpString(IDM_UNDO), "Undo the last change");
    EXPECT_EQ(HelpString(IDM_REDO), "Redo the last undone change");
    EXPECT_EQ(MatchAccelerator('Z', true, false), IDM_UNDO);
    EXPECT_EQ(MatchAccelerator('Y', true, false), IDM_REDO);
    EXPECT_EQ(MatchAccelerator('Z', true, true), IDM_REDO);
    for (int id : {IDM_UNDO, IDM_REDO}) {
        EXPECT_TRUE(id < 100 || id > 2399) << "among the dialog resources";
        EXPECT_TRUE(id < IDM_OPEN || (id > IDM_ABOUT && (id < 1401 || id > 1407)));
    }

    ed.Start();
    EXPECT_FALSE(Enabled(IDM_UNDO));
    EXPECT_FALSE(Enabled(IDM_REDO));
    ed.ui.ExpectFileDialog(ed.WriteFile("a.nc", kProgram));
    ed.Command(IDM_OPEN);
    EXPECT_FALSE(Enabled(IDM_UNDO));
    EXPECT_FALSE(Enabled(IDM_REDO));
    ed.Type("A"); // pending on its row, yet already undoable
    EXPECT_TRUE(Enabled(IDM_UNDO));
    EXPECT_FALSE(Enabled(IDM_REDO));
    Undo(ed);
    EXPECT_FALSE(Enabled(IDM_UNDO));
    EXPECT_TRUE(Enabled(IDM_REDO));
    EXPECT_EQ(ed.StoreRow(0), "%");
    ed.Type("B"); // typing again: the redo step goes when the row is written
    EXPECT_FALSE(Enabled(IDM_REDO));
    ed.Key(VK_DOWN);
    EXPECT_FALSE(Enabled(IDM_REDO));
    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.Command(IDM_CLOSE);
    EXPECT_FALSE(Enabled(IDM_UNDO));
    ed.ExpectNoSurprises();
}

TEST_F(UndoCommandsTest, ViewOnlyGreysBoth) {
    std::string path = ed.WriteFile("v.nc", kProgram);
    ed.Start({"V", path});
    ed.Type("A");
    ed.Key(VK_DOWN);
    UpdateMenuState(kMainWindow);
    EXPECT_FALSE(Enabled(IDM_UNDO));
    EXPECT_FALSE(Enabled(IDM_REDO));
    Undo(ed);
    EXPECT_TRUE(EditorSession::ReadFile(path) == kProgram);
}

TEST_F(UndoCommandsTest, TheCaretGoesToTheFirstRowChangedAndIntoView) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "N" + std::to_string(i) + " X" + std::to_string(i) + ".\n";
    ed.Open(text);
    MarkRows(ed, 2000, 5);
    ed.Key(VK_DELETE);
    ed.Key(VK_HOME, false, true);
    ASSERT_EQ(View.CurrentRow, 0);
    Undo(ed);
    EXPECT_EQ(View.CurrentRow, 2000);
    RowIndex top = View.CurrentRow - View.CaretScreenRow;
    EXPECT_LE(top, 2000);
    EXPECT_GE(top + View.LastScreenRow, 2000);
    EXPECT_EQ(ed.ScreenRow(View.CaretScreenRow), "N2000 X2000.");
    EXPECT_EQ(ed.ui.CaretRow(), View.CaretScreenRow);
    // A row on the screen already: the screen stays.
    CaretTo(ed, 5, 0);
    ed.Type("Q");
    CaretTo(ed, 9, 0);
    Undo(ed);
    EXPECT_EQ(View.CurrentRow, 5);
    EXPECT_EQ(View.CaretScreenRow, 5);
    Redo(ed);
    EXPECT_EQ(View.CurrentRow, 5);
    EXPECT_EQ(ed.ScreenRow(5), "QN5 X5.");
}

// The caret goes to where the undone (or redone) change was, row and column; after Paste to
// the end of the pasted text.
TEST_F(UndoCommandsTest, TheCaretGoesToTheColumnOfTheChangeAndAfterPasteToItsEnd) {
    struct Case {
        const char *name;
        std::function<void(EditorSession &)> edit;
        RowIndex row;
        int column;
    };
    // Each case on the file as opened.
    const Case cases[] = {
        {"typing",
         [](EditorSession &e) {
             CaretTo(e, 3, 4);
             e.Type(" G17");
             e.Key(VK_DOWN);
         },
         3, 4},
        {"enter", [](EditorSession &e) { CaretTo(e, 4, 8), e.Type("\n"); }, 4, 8},
        {"backspace", [](EditorSession &e) { CaretTo(e, 5, 7), e.Key(VK_BACK), e.Key(VK_UP); }, 5,
         6},
        {"cut of text", [](EditorSession &e) { MarkText(e, 2, 4, 3), e.Key('X', false, true); }, 2,
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ed.Open(kProgram);
        c.edit(ed);
        CaretTo(ed, 0, 1);
        Undo(ed);
        EXPECT_EQ(View.CurrentRow, c.row);
        EXPECT_EQ(View.CaretColumn, c.column);
        CaretTo(ed, 0, 1);
        Redo(ed);
        EXPECT_EQ(View.CurrentRow, c.row);
        EXPECT_EQ(View.CaretColumn, c.column);
    }

    ed.Open(kProgram);
    MarkText(ed, 2, 0, 3); // "N10"
    ed.Key('C', false, true);
    CaretTo(ed, 5, 2);
    ed.Key('V', false, true);
    EXPECT_EQ(View.CurrentRow, 5);
    EXPECT_EQ(View.CaretColumn, 5);
    ed.Type("!");
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(5), "N4N10!0 X3.25");
    MarkRows(ed, 1, 2);
    ed.Key('C', false, true);
    CaretTo(ed, 4, 3);
    ed.Key('V', false, true);
    EXPECT_EQ(View.CurrentRow, 6);
    EXPECT_EQ(View.CaretColumn, 0);
    EXPECT_EQ(ed.StoreRow(4), "O1000");
    EXPECT_EQ(ed.StoreRow(6), "N30 G01 Z-1. F100");
}

// A key over a marked block replaces it in one undo step with the key; a key that inserts
// no text only deletes the block.
TEST_F(UndoCommandsTest, AKeyThatReplacesAMarkedBlockIsOneStepWithIt) {
    struct Case {
        const char *name;
        std::function<void(EditorSession &)> key;
        int rowsLeft;         // rows of the file after the key (the empty final row included)
        std::string rowThere; // row 2 after the key
    };
    const Case cases[] = {
        {"typing", [](EditorSession &e) { e.Type("Q"); }, 8, "QN30 G01 Z-1. F100"},
        {"enter", [](EditorSession &e) { e.Type("\n"); }, 9, ""},
        {"ctrl+enter", [](EditorSession &e) { e.Key(VK_RETURN, false, true); }, 8,
         "N30 G01 Z-1. F100"},
        {"backspace", [](EditorSession &e) { e.Key(VK_BACK); }, 8, "N30 G01 Z-1. F100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ed.Open(kProgram);
        std::string before = SavedNow();
        MarkRows(ed, 2, 2); // "N10 G90 G21" and "N20 G00 X1.5 Y2."
        c.key(ed);
        ed.Key(VK_DOWN);
        EXPECT_EQ(Store.LastRow + 1, c.rowsLeft);
        EXPECT_EQ(ed.StoreRow(2), c.rowThere);
        EXPECT_EQ(ed.StoreRow(1), "O1000");
        Undo(ed);
        EXPECT_TRUE(SavedNow() == before) << "one undo gives the file before the key";
        EXPECT_EQ(Store.Modified, 0);
        EXPECT_FALSE(Enabled(IDM_UNDO));
        Redo(ed);
        EXPECT_EQ(Store.LastRow + 1, c.rowsLeft);
        EXPECT_EQ(ed.StoreRow(2), c.rowThere);
    }
}

// Enter on the only row of a file, undone and redone again: the rows and the file a save
// writes come back each time, with no empty row added.
TEST_F(UndoCommandsTest, EnterOnTheOnlyRowUndoneAndRedoneAddsNoRow) {
    for (const char *text : {"N10 X1", "N10 X1\n"}) {
        SCOPED_TRACE(text);
        ed.Open(text);
        std::string before = SavedNow();
        RowIndex rows = Store.LastRow;
        CaretTo(ed, 0, 3);
        ed.Type("\n");
        std::string after = SavedNow();
        for (int round = 0; round < 2; ++round) {
            Undo(ed);
            EXPECT_EQ(SavedNow(), before);
            EXPECT_EQ(Store.LastRow, rows);
            EXPECT_EQ(Store.Modified, 0);
            Redo(ed);
            EXPECT_EQ(SavedNow(), after);
        }
    }
}

TEST_F(UndoCommandsTest, TheBlockBufferIsNotUndone) {
    ed.Open(kProgram);
    MarkRows(ed, 2, 2);
    ed.Key('X', false, true);
    Undo(ed);
    EXPECT_EQ(ed.StoreRow(2), "N10 G90 G21");
    CaretTo(ed, 0, 0);
    ed.Key('V', false, true);
    EXPECT_EQ(ed.StoreRow(0), "N10 G90 G21");
    EXPECT_EQ(ed.StoreRow(1), "N20 G00 X1.5 Y2.");
    EXPECT_EQ(ed.StoreRow(2), "%");
}

// A continuous macro run is one step; each press of Step in the step dialog is one.
TEST_F(UndoCommandsTest, AMacroRunIsOneStep) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "N" + std::to_string((i + 1) * 10) + " X1\n";
    std::string path = ed.Open(text);
    CaretTo(ed, 5, 0);
    StartRecording(ed, "mark");
    ed.Key(VK_HOME);
    ed.Type("W ");
    ed.Key(VK_DOWN);
    ed.Command(IDM_END_RECORD);
    std::string recorded = SavedNow();

    ContinuousRun run = PlayContinuously(ed, 0, 1000);
    ASSERT_TRUE(run.endedByItself);
    ASSERT_EQ(run.ticks, 25);
    std::string played = SavedNow();
    Undo(ed);
    EXPECT_EQ(SavedNow(), recorded) << "one Ctrl+Z takes back the whole run";
    Redo(ed);
    EXPECT_EQ(SavedNow(), played);
    Undo(ed);
    Undo(ed); // the typing while recording
    EXPECT_TRUE(SavedNow() == text);
    EXPECT_EQ(Store.Modified, 0);

    CaretTo(ed, 10, 0);
    PlaySteps(ed, 0, 3);
    EXPECT_EQ(ed.StoreRow(12), "W N130 X1");
    Undo(ed);
    EXPECT_EQ(ed.StoreRow(12), "N130 X1");
    EXPECT_EQ(ed.StoreRow(11), "W N120 X1");
    Undo(ed);
    Undo(ed);
    EXPECT_TRUE(SavedNow() == text);
}

// Find and Replace: each replacement asked for is one step; Replace All, from the first
// dialog or from the step dialog on, is one step for everything it replaces.
TEST_F(UndoCommandsTest, EachReplacementIsOneStepAndReplaceAllIsOne) {
    const std::string text = "N10 G1 X1\nN20 G1 X2 G1\nN30 G1 X3\nN40 G1 X4\n";
    ed.Open(text);
    auto replaceDialog = [&](int button) {
        ed.ui.ExpectDialog(IDD_FIND_REPLACE, [button](HeadlessDialog &d) {
            d.Clear(IDC_FIND_TEXT);
            d.Type(IDC_FIND_TEXT, "G1");
            d.Clear(IDC_REPLACE_TEXT);
            d.Type(IDC_REPLACE_TEXT, "G01");
            d.Click(button);
        });
    };
    auto step = [&](int button) {
        ed.ui.ExpectDialog(IDD_REPLACE_STEP, [button](HeadlessDialog &d) { d.Click(button); });
    };
    replaceDialog(IDC_REPLACE_ALL);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    std::string all = SavedNow();
    ASSERT_EQ(all, "N10 G01 X1\nN20 G01 X2 G01\nN30 G01 X3\nN40 G01 X4\n");
    Undo(ed);
    EXPECT_TRUE(SavedNow() == text);
    EXPECT_EQ(Store.Modified, 0);

    // Replace, Find Next, Replace (twice in one row), then Replace All for the rest.
    CaretTo(ed, 0, 0);
    replaceDialog(IDC_FIND_NEXT);
    step(IDC_REPLACE_ONE);
    step(IDC_FIND_NEXT);
    step(IDC_REPLACE_ONE);
    step(IDC_REPLACE_ALL);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(SavedNow(), "N10 G01 X1\nN20 G1 X2 G01\nN30 G01 X3\nN40 G01 X4\n");
    Undo(ed); // the Replace All
    EXPECT_EQ(SavedNow(), "N10 G01 X1\nN20 G1 X2 G01\nN30 G1 X3\nN40 G1 X4\n");
    Undo(ed); // the second replacement
    EXPECT_EQ(SavedNow(), "N10 G01 X1\nN20 G1 X2 G1\nN30 G1 X3\nN40 G1 X4\n");
    Undo(ed);
    EXPECT_TRUE(SavedNow() == text);
    EXPECT_FALSE(Enabled(IDM_UNDO));
}

// The session of the end-to-end script, headless: delete a block, renumber, type on a row,
// three times Ctrl+Z, Ctrl+S.
TEST_F(UndoCommandsTest, ThreeEditsUndoneThenSavedGiveTheOriginal) {
    std::string path = ed.OpenCorpus("linuxcnc_cap.ngc");
    std::string original = EditorSession::ReadFile(path);
    MarkRows(ed, 3, 4);
    ed.Key(VK_DELETE);
    Renumber(ed, {"1", "1", "4", "0", true});
    CaretTo(ed, 1, 0);
    ed.Type("(TYPED)");
    for (int i = 0; i < 3; ++i)
        Undo(ed);
    EXPECT_EQ(Store.Modified, 0);
    Save(ed);
    EXPECT_TRUE(EditorSession::ReadFile(path) == original);
    EXPECT_EQ(SavedNow(), original);
}

} // namespace
} // namespace vantor
