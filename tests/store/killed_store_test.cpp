// A store that dies (a child process that ends without any clean-up, as after SIGKILL) leaves
// a journal and work files from which the next start rebuilds exactly the rows the journal
// recorded.
#include "tests/store/killed_store.h"

#include "nc/nc_utilities.h"
#include "store/undo.h"

#include <algorithm>
#include <random>

namespace vantor {
namespace {

const char *const kEightRows = "N10 G1 X0.0\nN20 G1 X1.0\nN30 G1 X2.0\nN40 G1 X3.0\n"
                               "N50 G1 X4.0\nN60 G1 X5.0\nN70 G1 X6.0\nN80 G1 X7.0\n";

// Entries written in place after the journal (the renumber's window and held entries) must
// not reach a segment file that the journal on disk names.
TEST_F(KilledStoreTest, EditsAfterTheJournalDoNotMixIntoTheStateItRecorded) {
    std::string file = Write("eight.nc", kEightRows);
    RunAndDie({
        [&] { StartStore(file); }, [] { SplitRow(1, 0); }, // Down, Enter
        [&] { JournalNow(); },
        [] {
            RenumberRows(RowRange{0, Store.LastRow + 1}, 5, 90, true, 0, 4);
        },
        [&] { FlushAll(); },    // the repaint reads the rows
        [] { SplitRow(2, 0); }, // Enter
    });
    ExpectRecoveredTheJournalsState();
}

// The same with rows changed one by one out of order (held entries) and a flush to disk in
// between, and rows written in order across a segment boundary of a larger file.
TEST_F(KilledStoreTest, HeldAndWindowEntriesAfterTheJournalStayOutOfIt) {
    std::string text;
    for (int i = 0; i < 12000; ++i)
        text += "N" + std::to_string(i * 10) + " X" + std::to_string(i) + "\n";
    std::string file = Write("big.nc", text);
    RunAndDie({
        [&] { StartStore(file); },
        [] {
            for (RowIndex row : {11000, 7, 5003, 9999})
                WriteRowText(row, "(FIRST)");
            MarkModified();
        },
        [&] { JournalNow(true); },
        [] {
            for (RowIndex row : {9999, 4, 11000, 5003, 6})
                WriteRowText(row, "(SECOND)");
        },
        [] {
            for (RowIndex row = 4990; row < 5010; ++row)
                WriteRowText(row, "(IN ORDER)");
        },
        [&] { JournalNow(); },
        [] {
            for (RowIndex row = 4995; row < 5005; ++row)
                WriteRowText(row, "(LATER)");
        },
        [] { WriteRowText(3, "(LATER)"); },
        [] { WriteRowText(11000, "(LATER)"); },
        [&] { FlushAll(); },
    });
    ExpectRecoveredTheJournalsState();
}

// An undo across a save leaves rows that lie only in the file as it was before the save (no
// longer on disk under any name): the journal still gives them back.
TEST_F(KilledStoreTest, AnUndoAcrossASaveIsRecoveredWhole) {
    std::string file = Write("eight.nc", kEightRows);
    RunAndDie({
        [&] { StartStore(file); },
        [] { WriteRowText(0, "(TYPED)N10 G1 X0.0"), MarkModified(); },
        [&] { SaveAndReload(); },
        [] { UndoStep(); },
        [] { WriteRowText(5, "(AFTER UNDO)"), MarkModified(); },
        [&] { JournalNow(); },
    });
    ExpectRecoveredTheJournalsState();
}

// Killed before any journal write after the undo: the journal told the state before it.
TEST_F(KilledStoreTest, AnUndoAcrossASaveKeepsTheJournalOfTheStateBefore) {
    std::string file = Write("eight.nc", kEightRows);
    RunAndDie({
        [&] { StartStore(file); },
        [] { WriteRowText(0, "(TYPED)N10 G1 X0.0"), MarkModified(); },
        [&] { JournalNow(); },
        [&] { SaveAndReload(); },
        [] { WriteRowText(2, "(AFTER SAVE)"), MarkModified(); },
        [&] { JournalNow(); },
        [] { UndoStep(); }, // the row written after the save
        [] { UndoStep(); }, // across the save
        [] { WriteRowText(5, "(AFTER UNDO)"), MarkModified(); },
    });
    ExpectRecoveredTheJournalsState();
    EXPECT_TRUE(journal.FileLoaded && journal.Modified) << "the next start asks nothing";
}

// A command of many rows killed half-way (its idle timer fired meanwhile) comes back not at
// all: the journal waits for its step to end.
TEST_F(KilledStoreTest, ACommandKilledHalfWayIsRecoveredNotAtAll) {
    std::string file = Write("eight.nc", kEightRows);
    RunAndDie({
        [&] { StartStore(file); },
        [] { WriteRowText(1, "(ROW 1 EDITED)"), MarkModified(); },
        [&] { JournalNow(); },
        [] {
            BeginUndoStep(); // a Replace All
            for (RowIndex row = 2; row < 5; ++row)
                WriteRowText(row, "(REPLACED)");
            MarkModified();
        },
        [] { JournalTick(); },
        [] { WriteRowText(5, "(REPLACED)"); },
    });
    std::vector<std::string> rows = ExpectRecoveredTheJournalsState();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "(REPLACED)"), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "(ROW 1 EDITED)"), 1);
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// Random edits, saves, undos, redos and journal writes on a program of three segments, killed
// after a step the seed chooses: the next start gives back the state of the last journal.
class KilledAtRandom : public KilledStoreTest, public ::testing::WithParamInterface<int> {
  protected:
    StepList RandomSteps(int seed, const std::string &file);
};

KilledStoreTest::StepList KilledAtRandom::RandomSteps(int seed, const std::string &file) {
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    StepList steps{[this, file] { StartStore(file); }};
    int count = 20 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
        std::uint32_t what = random() % 100, a = random(), b = random();
        auto row = [a] {
            return static_cast<RowIndex>(a % static_cast<std::uint32_t>(Store.LastRow + 1));
        };
        std::string text = "(" + std::to_string(seed) + "." + std::to_string(i) + ")";
        if (what < 30) {
            steps.push_back([row, text] { WriteRowText(row(), text), MarkModified(); });
        } else if (what < 38) {
            steps.push_back([row, b] {
                InsertBlankRows(row(), 1 + static_cast<RowIndex>(b % 3)), MarkModified();
            });
        } else if (what < 46) {
            steps.push_back([row, b] {
                if (Store.LastRow > 4)
                    DeleteRows(std::min(row(), Store.LastRow - 3),
                               1 + static_cast<RowIndex>(b % 3));
                MarkModified();
            });
        } else if (what < 52) {
            steps.push_back([row, b] { SplitRow(row(), static_cast<int>(b % 6)), MarkModified(); });
        } else if (what < 56) {
            steps.push_back([row] {
                if (row() < Store.LastRow)
                    JoinRows(row());
                MarkModified();
            });
        } else if (what < 62) {
            // One command of many rows (a Replace All): one step.
            steps.push_back([row, b, text] {
                UndoStepScope step;
                for (std::uint32_t n = 0; n < 5 + b % 40; ++n)
                    WriteRowText((row() + static_cast<RowIndex>(n * 97)) % (Store.LastRow + 1),
                                 text);
                MarkModified();
            });
        } else if (what < 65) {
            steps.push_back([this] { SaveAndReload(); });
        } else if (what < 68) {
            // A merge (refused while changes are unsaved) reloads the file it wrote.
            steps.push_back([this, row] {
                ChooseMergeFile(Path("merged.nc"));
                if (MergeFile(row()).ok())
                    LoadPath(Store.CurrentFile), MarkModified();
                TakeStoreNotices();
            });
        } else if (what < 76) {
            steps.push_back([] { UndoStep(); });
        } else if (what < 80) {
            steps.push_back([] { RedoStep(); });
        } else if (what < 92) {
            steps.push_back([this, b] { JournalNow(b % 3 == 0); });
        } else {
            steps.push_back([this] { FlushAll(); });
        }
    }
    // Killed after a step the seed chooses (never before the first journal with the file).
    steps.resize(2 + random() % (steps.size() - 1));
    return steps;
}

TEST_P(KilledAtRandom, TheNextStartGivesBackTheStateOfTheLastJournal) {
    std::string text;
    for (int i = 0; i < 12000; ++i)
        text += "N" + std::to_string(i * 10) + " X" + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
    std::string file = Write("random.nc", text);
    Write("merged.nc", "(MERGED 1)\n(MERGED 2)\n");
    RunAndDie(RandomSteps(GetParam(), file));
    ExpectRecoveredTheJournalsState();
}

INSTANTIATE_TEST_SUITE_P(Seeds, KilledAtRandom, ::testing::Range(1, 61));

} // namespace
} // namespace vantor
