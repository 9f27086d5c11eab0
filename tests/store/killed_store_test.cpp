// A store that dies (a child process that ends without any clean-up, as after SIGKILL) leaves
// a journal and work files from which the next start rebuilds exactly the rows the journal
// recorded.
#include "tests/store/killed_store.h"

#include "nc/nc_utilities.h"
#include "store/undo.h"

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

} // namespace
} // namespace vantor
