// The undo history of the store: every row operation undone and redone exactly (texts, the
// rows' entry types, the bytes a save writes), across segments, saves and merges.
#include "tests/store/store_fixture.h"

#include "store/store_internal.h"
#include "store/undo.h"

#include <filesystem>
#include <functional>
#include <random>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Mixed line ends, a NUL-separated row and a last line without a line end: a row that came
// back as anything but its own 'O' entry would be saved differently.
using namespace std::string_literals;
const std::string kMixed = "%\r\nN10 G90 G21\r\nN20 X1.5 Y2.\nN30 Z-1.\0N40 M30\r\n(END)"s;

std::string Numbered(int rows) {
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += "N" + std::to_string(i * 10) + " X" + std::to_string(i) + ".\n";
    return text;
}

class UndoTest : public StoreTest {
  protected:
    struct State {
        std::vector<std::string> rows;
        std::string types, saved;
        bool operator==(const State &) const = default;
        friend void PrintTo(const State &s, std::ostream *os) {
            *os << "types " << s.types << ", saved \"";
            for (char c : s.saved)
                *os << (c == '\r'   ? "\\r"
                        : c == '\n' ? "\\n"
                        : c == '\0' ? "\\0"
                                    : std::string(1, c));
            *os << "\"";
        }
    };
    // What the store holds and what a save would write.
    State Now() {
        std::string copy = SavedWorkingCopy();
        State s{Rows(), Types(), ReadFile(copy)};
        fs::remove(copy);
        return s;
    }
    void Reload() {
        KeepUndoHistoryOverReload();
        CloseStore();
        LoadPath(Store.CurrentFile);
    }
    void Save() {
        ASSERT_EQ(SaveFile(), Status::Ok());
        Reload();
    }
};

struct RowOperation {
    const char *name;
    bool big; // on 12000 numbered rows (three segments), else on kMixed
    std::function<void()> apply;
};

void SetText(RowIndex row, const char *text) { WriteRowText(row, text); }

void PasteRows(RowIndex at, RowIndex first, RowIndex n) {
    CopyRowsToCutFile(first, n);
    BeginUndoStep();
    InsertBlankRows(at, n);
    PasteRowsFromCutFile(at, first, first + n - 1);
    EndUndoStep();
}

class RowOperations : public UndoTest, public ::testing::WithParamInterface<RowOperation> {};

TEST_P(RowOperations, UndoGivesTheRowsBeforeAndRedoTheRowsAfter) {
    const RowOperation &op = GetParam();
    LoadText(op.big ? Numbered(12000) : kMixed);
    State before = Now();
    op.apply();
    MutableStore.Modified = 1;
    State after = Now();
    ASSERT_NE(after, before);
    ASSERT_TRUE(CanUndo());

    EXPECT_GE(UndoStep(), 0);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_FALSE(CanUndo());
    ASSERT_TRUE(CanRedo());

    EXPECT_GE(RedoStep(), 0);
    EXPECT_EQ(Now(), after);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_FALSE(CanRedo());

    // And once more, so that the redone entries undo as well as the first ones.
    UndoStep();
    EXPECT_EQ(Now(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RowOperations,
    ::testing::Values(
        RowOperation{"WriteRow", false, [] { SetText(2, "N20 X9."); }},
        RowOperation{"WriteRowOfTheLastLine", false, [] { SetText(5, "(THE END)"); }},
        RowOperation{"WriteRowPastTheEnd", false, [] { SetText(9, "N90"); }},
        RowOperation{"InsertBlankRows", false, [] { InsertBlankRows(1, 3); }},
        RowOperation{"InsertBlankRowsAtRowZero", false, [] { InsertBlankRows(0, 2); }},
        RowOperation{"InsertAtTheFinalRow", true, [] { InsertBlankRows(Store.LastRow, 4); }},
        RowOperation{"DeleteOneRow", false, [] { DeleteRows(2, 1); }},
        RowOperation{"DeleteTheFirstRow", false, [] { DeleteRows(0, 1); }},
        RowOperation{"DeleteEveryRow", false, [] { DeleteRows(0, Store.LastRow + 1); }},
        RowOperation{"DeleteAcrossSegments", true, [] { DeleteRows(4000, 7000); }},
        RowOperation{"DeleteToTheEnd", true, [] { DeleteRows(9000, 5000); }},
        RowOperation{"SplitRow", false, [] { SplitRow(1, 4); }},
        RowOperation{"SplitRowAtColumnZero", false, [] { SplitRow(3, 0); }},
        RowOperation{"SplitTheLastLineAtItsEnd", false, [] { SplitRow(5, 5); }},
        RowOperation{"JoinRows", false, [] { JoinRows(2); }},
        RowOperation{"JoinOntoTheLastLine", false, [] { JoinRows(4); }},
        RowOperation{"PasteRows", false, [] { PasteRows(1, 3, 3); }},
        RowOperation{"PasteRowsAcrossSegments", true, [] { PasteRows(4990, 100, 6000); }},
        RowOperation{"WritePendingFinalRow", false,
                     [] {
                         TypePendingRow(Store.LastRow, "N50");
                         WritePendingRow(true);
                     }},
        RowOperation{"ManyRowsInOneStep", true,
                     [] {
                         UndoStepScope step;
                         for (RowIndex r = 0; r < 12000; r += 3)
                             SetText(r, "N1");
                         DeleteRows(100, 50);
                         InsertBlankRows(7000, 10);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

// A split of the only row, undone and redone again and again: each pair gives the same rows
// (the empty final row is never counted twice).
TEST_F(UndoTest, UndoAndRedoOfASplitOfTheOnlyRowKeepTheRowCount) {
    for (const char *text : {"N10 X1", "N10 X1\n"}) {
        SCOPED_TRACE(text);
        LoadText(text);
        State before = Now();
        ASSERT_TRUE(SplitRow(0, 3));
        MutableStore.Modified = 1;
        State after = Now();
        ASSERT_EQ(after.rows, (std::vector<std::string>{"N10", " X1", ""}));
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            ASSERT_GE(UndoStep(), 0);
            EXPECT_EQ(Now(), before);
            EXPECT_EQ(Store.Modified, 0);
            ASSERT_GE(RedoStep(), 0);
            EXPECT_EQ(Now(), after);
        }
    }
}

TEST_F(UndoTest, StepsAreTheOutermostPairAndEmptyStepsLeaveNoTrace) {
    LoadText("A\nB\nC\n");
    SetText(0, "A1");
    SetText(1, "B1"); // each row operation outside a step is a step of its own
    {
        UndoStepScope outer;
        SetText(2, "C1");
        {
            UndoStepScope inner;
            DeleteRows(0, 1);
        }
        InsertBlankRows(0, 2);
    }
    EXPECT_EQ(Rows(), (std::vector<std::string>{"", "", "B1", "C1", ""}));
    UndoStep();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1", "B1", "C", ""}));
    EXPECT_TRUE(CanRedo());
    {
        UndoStepScope nothing; // changes nothing: the redo step stays
        ReadRowText(1);
    }
    EXPECT_TRUE(CanRedo());
    UndoStep();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1", "B", "C", ""}));
    RedoStep();
    RedoStep();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"", "", "B1", "C1", ""}));
}

TEST_F(UndoTest, ANewEditAfterUndoDropsTheRedoSteps) {
    LoadText("A\nB\n");
    SetText(0, "1");
    SetText(0, "2");
    SetText(0, "3");
    UndoStep();
    UndoStep();
    std::uint64_t end = Undo.End;
    SetText(1, "X");
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(RedoStep(), -1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "X", ""}));
    EXPECT_LT(Undo.End, end) << "the two dropped steps are still in the history";
    UndoStep();
    EXPECT_EQ(fs::file_size(Undo.HistoryPath), Undo.End);
    UndoStep();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(Types(), "OOO");
    EXPECT_EQ(UndoStep(), -1);
}

TEST_F(UndoTest, UndoAndRedoGiveTheFirstRowTheStepChanged) {
    LoadText(Numbered(20));
    SetText(12, "N");
    EXPECT_EQ(UndoStep(), 12);
    EXPECT_EQ(RedoStep(), 12);
    DeleteRows(7, 3); // marks row 6 changed, which is not the row the user changed
    EXPECT_EQ(UndoStep(), 7);
    EXPECT_EQ(RedoStep(), 7);
}

TEST_F(UndoTest, TheHistoryFileIsAWorkFileOfTheInstanceAndGoesWithTheFile) {
    LoadText("A\n");
    EXPECT_EQ(Undo.HistoryPath, JoinPath(Store.WorkDir, "Tst1undo.his"));
    EXPECT_TRUE(fs::exists(Undo.HistoryPath));
    SetText(0, "B");
    CloseStore();
    EXPECT_FALSE(fs::exists(JoinPath(Store.WorkDir, "Tst1undo.his")));
    EXPECT_FALSE(CanUndo());
    LoadText("C\n", "other.nc");
    EXPECT_FALSE(CanUndo()) << "a newly opened file starts a new history";
}

// The history cannot be written: the user is told once, nothing of the rows is lost, and
// the editing and the save go on without undo until a file is loaded again.
TEST_F(UndoTest, AHistoryThatCannotBeWrittenEndsAndLosesNothing) {
    std::string path = LoadText("A\nB\nC\n");
    SetText(0, "A1");
    SetText(1, "B1");
    faulty.failWriteNumber = 1;
    SetFileIo(&faulty);
    EXPECT_EQ(UndoStep(), -1);
    ExpectNotices({"The undo history"});
    SetFileIo(nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1", "B1", "C", ""}));
    EXPECT_FALSE(CanUndo());
    SetText(2, "C1");
    EXPECT_FALSE(CanUndo());
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), "A1\nB1\nC1\n");
    LoadPath(path);
    SetText(0, "A2");
    EXPECT_TRUE(CanUndo()) << "the next load keeps a history again";
}

TEST_F(UndoTest, ViewOnlyKeepsNoHistory) {
    MutableStore.ViewOnly = 1;
    LoadText("A\n");
    EXPECT_FALSE(Undo.Active);
    EXPECT_FALSE(fs::exists(JoinPath(Store.WorkDir, "Tst1undo.his")));
}

TEST_F(UndoTest, UndoAcrossSavesGivesEachFileBackByteForByte) {
    std::string original = kMixed;
    std::string path = LoadText(original);
    State s0 = Now();
    SetText(1, "N10 G91");
    DeleteRows(3, 1);
    MutableStore.Modified = 1;
    Save();
    std::string firstSave = ReadFile(path);
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(Types(), std::string(Store.LastRow + 1, 'O')) << "the saved file is loaded again";
    InsertBlankRows(0, 1);
    SplitRow(2, 3);
    MutableStore.Modified = 1;
    Save();

    EXPECT_EQ(Store.Modified, 0);
    UndoStep(); // the split
    EXPECT_EQ(Store.Modified, 1);
    UndoStep(); // the insert: back at the first save, which is no longer on disk
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(Now().saved, firstSave);
    UndoStep(); // the delete, in the rows of the file before the first save
    UndoStep();
    EXPECT_EQ(Now(), s0);
    EXPECT_EQ(UndoStep(), -1);
    // The rows are those of the loaded file again: a save writes it as it was (with the
    // line end that every save gives a last line without one).
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_TRUE(ReadFile(path) == original + "\r\n");
    EXPECT_EQ(ReadFile(path), s0.saved);
    Reload();
    EXPECT_EQ(Now().rows, s0.rows);
    EXPECT_TRUE(CanRedo()) << "a save keeps the redo steps";

    // Redo over a save, from the start again.
    LoadText(original);
    SetText(0, "%1");
    MutableStore.Modified = 1;
    Save();
    std::string saved = ReadFile(path);
    UndoStep();
    EXPECT_EQ(Store.Modified, 1);
    RedoStep();
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(Types(), std::string(Store.LastRow + 1, 'O'))
        << "the redone state is shown from the saved file";
    EXPECT_EQ(Now().saved, saved);
}

// Undo, Save, Redo: the redone state comes back, the saved one is a point of the history
// (Modified 0 exactly there), and undo after the redo goes back to it and on past it.
TEST_F(UndoTest, ASaveKeepsTheRedoStepsAndIsAPointOfTheHistory) {
    std::string path = LoadText(kMixed);
    State s0 = Now();
    SetText(1, "N10 G91");
    State s1 = Now();
    DeleteRows(3, 1);
    MutableStore.Modified = 1;
    State s2 = Now();
    UndoStep();
    ASSERT_EQ(Now(), s1);
    Save();
    EXPECT_EQ(ReadFile(path), s1.saved);
    EXPECT_EQ(Store.Modified, 0);
    ASSERT_TRUE(CanRedo());
    EXPECT_EQ(RedoStep(), 3);
    EXPECT_EQ(Now(), s2);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(UndoStep(), 3);
    EXPECT_EQ(Now().rows, s1.rows);
    EXPECT_EQ(Now().saved, s1.saved);
    EXPECT_EQ(Store.Modified, 0) << "back at the state on disk";
    EXPECT_EQ(UndoStep(), 1);
    EXPECT_EQ(Now(), s0);
    EXPECT_EQ(Store.Modified, 1);
    RedoStep();
    EXPECT_EQ(Store.Modified, 0);
    RedoStep();
    EXPECT_EQ(Now(), s2);
    // Saved again there, with no redo left: the states on either side stay reachable.
    Save();
    EXPECT_EQ(ReadFile(path), s2.saved);
    UndoStep();
    UndoStep();
    EXPECT_EQ(Now(), s0);
    Save();
    EXPECT_EQ(ReadFile(path), s0.saved);
    RedoStep();
    RedoStep();
    EXPECT_EQ(Now().rows, s2.rows);
    EXPECT_EQ(Now().saved, s2.saved);
    EXPECT_EQ(Store.Modified, 1);
    // A new edit after a save with redo steps drops them, and the saved state stays the
    // one that is on disk.
    UndoStep();
    UndoStep();
    EXPECT_EQ(Store.Modified, 0);
    SetText(0, "%X");
    MutableStore.Modified = 1;
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(Store.Modified, 1);
    UndoStep();
    EXPECT_EQ(Now(), s0);
    EXPECT_EQ(Store.Modified, 0);
}

// Random edits, undos, redos and saves against a plain model: the rows of every state, the
// history as a list of states with the saved one among them, and the file on disk.
TEST_F(UndoTest, RandomUndoRedoAndSavesFollowAModelOfTheRows) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<std::string> rows;
        for (int i = 0; i < 6; ++i)
            rows.push_back("N" + std::to_string(i));
        std::string text;
        for (const std::string &r : rows)
            text += r + "\n";
        std::string path = LoadText(text);
        rows.push_back(""); // the empty final row
        std::vector<std::vector<std::string>> states{rows};
        size_t at = 0;
        constexpr size_t kNotSaved = ~size_t{0}; // no state of the history is on disk
        size_t saved = 0;
        std::string disk = text;
        for (int move = 0; move < 60; ++move) {
            SCOPED_TRACE(move);
            std::vector<std::string> now = states[at];
            int lastRow = static_cast<int>(now.size()) - 1;
            int kind = pick(6);
            SCOPED_TRACE(::testing::Message() << "move kind " << kind);
            switch (kind) {
            case 0:
            case 1: { // an edit of a row before the final one
                int row = pick(lastRow);
                std::string t = "E" + std::to_string(move);
                SetText(row, t.c_str());
                now[static_cast<size_t>(row)] = t;
                break;
            }
            case 2: {
                int row = pick(lastRow);
                if (lastRow > 1 && pick(2)) {
                    DeleteRows(row, 1);
                    now.erase(now.begin() + row);
                } else {
                    InsertBlankRows(row, 1);
                    now.insert(now.begin() + row, "");
                }
                break;
            }
            case 3:
                if (at > 0) {
                    ASSERT_GE(UndoStep(), 0);
                    --at;
                } else {
                    EXPECT_EQ(UndoStep(), -1);
                }
                break;
            case 4:
                if (at + 1 < states.size()) {
                    ASSERT_GE(RedoStep(), 0);
                    ++at;
                } else {
                    EXPECT_EQ(RedoStep(), -1);
                }
                break;
            case 5:
                if (Store.Modified) {
                    Save();
                    saved = at;
                    disk.clear();
                    for (size_t i = 0; i + 1 < now.size(); ++i)
                        disk += now[i] + "\n";
                }
                break;
            }
            if (kind <= 2) { // an edit: the redo states go
                states.resize(at + 1);
                if (saved != kNotSaved && saved > at)
                    saved = kNotSaved;
                states.push_back(now);
                ++at;
                MutableStore.Modified = 1;
            }
            ASSERT_EQ(Rows(), states[at]);
            EXPECT_EQ(Store.Modified, saved == at ? 0 : 1);
            EXPECT_EQ(CanRedo(), at + 1 < states.size());
            EXPECT_EQ(ReadFile(path), disk);
        }
    }
}

TEST_F(UndoTest, UndoOfAMergeBringsTheRowsBackAndLeavesTheFileChanged) {
    std::string path = LoadText("A\nB\n");
    MutableStore.MergeSourcePath = Write("sub.nc", "X\nY\n");
    State before = Now();
    ASSERT_EQ(MergeFile(1), Status::Ok());
    LoadPath(path);
    MutableStore.Modified = 1;
    State merged = Now();
    EXPECT_EQ(merged.saved, "A\nX\nY\nB\n");
    EXPECT_EQ(UndoStep(), 1);
    EXPECT_EQ(Now(), before);
    // The file on disk holds the merge: the editor does not match it.
    EXPECT_EQ(ReadFile(path), "A\nX\nY\nB\n");
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(RedoStep(), 1);
    EXPECT_EQ(Now(), merged);
    UndoStep();
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), "A\nB\n");
}

TEST_F(UndoTest, RedoAfterUndoingEverythingOfALargeFile) {
    LoadText(Numbered(30000));
    State s0 = Now();
    std::vector<State> states;
    DeleteRows(100, 12000);
    states.push_back(Now());
    PasteRows(0, 5000, 9000);
    states.push_back(Now());
    SetText(20000, "N");
    states.push_back(Now());
    for (int i = 0; i < 3; ++i)
        UndoStep();
    EXPECT_EQ(Now(), s0);
    for (const State &s : states) {
        RedoStep();
        EXPECT_EQ(Now(), s);
    }
}

} // namespace
} // namespace vantor
