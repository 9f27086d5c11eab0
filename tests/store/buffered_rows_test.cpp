// Rows written and read in order are kept in memory for a while (the entries of part of a
// segment, the last records of the change file). Every other operation must still see them:
// sequences of writes mixed with copy, paste, insert, delete, save and reload, across
// segment boundaries, each step checked against a plain list of the rows.
#include "tests/store/store_fixture.h"

#include "store/store_internal.h"

#include <algorithm>

namespace vantor {
namespace {

constexpr int kRows = 12000; // three segments of 5000, 5000 and 2001 entries (with the final row)

// The rows as they should be. The final row stays empty unless a step writes it.
struct Model {
    std::vector<std::string> rows;
    std::vector<std::string> cut;
};

struct Context {
    Model &model;
    std::string path;
};

struct Step {
    std::string what;
    std::function<void(Context &)> run;
};

Step Write(RowIndex first, RowIndex count, const std::string &tag) {
    return {"write " + std::to_string(count) + " rows from " + std::to_string(first),
            [=](Context &c) {
                for (RowIndex r = first; r < first + count; ++r) {
                    std::string text = tag + std::to_string(r);
                    ReadRowText(r); // as the NC utilities do: read, then write the same row
                    WriteRowText(r, text);
                    if (static_cast<size_t>(r) >= c.model.rows.size())
                        c.model.rows.resize(static_cast<size_t>(r) + 1);
                    c.model.rows[static_cast<size_t>(r)] = text;
                }
            }};
}

// Writes rows from the back, so that every row is met out of order.
Step WriteBackwards(RowIndex last, RowIndex count, const std::string &tag) {
    return {"write backwards " + std::to_string(count) + " rows to " + std::to_string(last),
            [=](Context &c) {
                for (RowIndex r = last; r > last - count; --r) {
                    std::string text = tag + std::to_string(r);
                    WriteRowText(r, text);
                    c.model.rows[static_cast<size_t>(r)] = text;
                }
            }};
}

Step Copy(RowIndex first, RowIndex count) {
    return {
        "copy " + std::to_string(count) + " rows from " + std::to_string(first), [=](Context &c) {
            CopyRowsToCutFile(first, count);
            c.model.cut.assign(c.model.rows.begin() + first, c.model.rows.begin() + first + count);
        }};
}

Step Paste(RowIndex at) {
    return {"paste at " + std::to_string(at), [=](Context &c) {
                RowIndex n = static_cast<RowIndex>(c.model.cut.size());
                InsertBlankRows(at, n);
                PasteRowsFromCutFile(at, 0, n - 1);
                c.model.rows.insert(c.model.rows.begin() + at, c.model.cut.begin(),
                                    c.model.cut.end());
            }};
}

// Pastes over the rows from `at` on, as they stand.
Step PasteOver(RowIndex at) {
    return {"paste over rows from " + std::to_string(at), [=](Context &c) {
                RowIndex n = static_cast<RowIndex>(c.model.cut.size());
                PasteRowsFromCutFile(at, 0, n - 1);
                std::copy(c.model.cut.begin(), c.model.cut.end(), c.model.rows.begin() + at);
            }};
}

Step Insert(RowIndex at, RowIndex count) {
    return {"insert " + std::to_string(count) + " at " + std::to_string(at), [=](Context &c) {
                InsertBlankRows(at, count);
                c.model.rows.insert(c.model.rows.begin() + at, static_cast<size_t>(count),
                                    std::string());
            }};
}

// Not reaching the final row.
Step Delete(RowIndex first, RowIndex count) {
    return {"delete " + std::to_string(count) + " from " + std::to_string(first), [=](Context &c) {
                DeleteRows(first, count);
                c.model.rows.erase(c.model.rows.begin() + first,
                                   c.model.rows.begin() + first + count);
            }};
}

Step Split(RowIndex row, int column) {
    return {"split row " + std::to_string(row), [=](Context &c) {
                SplitRow(row, column);
                std::string &text = c.model.rows[static_cast<size_t>(row)];
                std::string rest = text.substr(static_cast<size_t>(column));
                text.resize(static_cast<size_t>(column));
                c.model.rows.insert(c.model.rows.begin() + row + 1, rest);
            }};
}

Step Join(RowIndex row) {
    return {"join row " + std::to_string(row), [=](Context &c) {
                ASSERT_TRUE(JoinRows(row));
                c.model.rows[static_cast<size_t>(row)] +=
                    c.model.rows[static_cast<size_t>(row) + 1];
                c.model.rows.erase(c.model.rows.begin() + row + 1);
            }};
}

std::string Expected(const Model &m) {
    std::string text;
    for (size_t i = 0; i < m.rows.size(); ++i)
        if (i + 1 < m.rows.size() || !m.rows[i].empty())
            text += m.rows[i] + "\n";
    return text;
}

Step Save() {
    return {"save", [](Context &c) {
                ASSERT_EQ(SaveFile(), Status::Ok());
                EXPECT_TRUE(StoreTest::ReadFileForTest(c.path) == Expected(c.model))
                    << "saved file";
            }};
}

Step WorkingCopy() {
    return {"working copy", [](Context &c) {
                std::string copy = SavedWorkingCopy();
                ASSERT_FALSE(copy.empty());
                EXPECT_TRUE(StoreTest::ReadFileForTest(copy) == Expected(c.model))
                    << "working copy";
            }};
}

// Saves and loads the saved file again: nothing buffered for the old load may leak in.
Step SaveAndReload() {
    return {"save and reload", [](Context &c) {
                ASSERT_EQ(SaveFile(), Status::Ok());
                CloseStore();
                MutableStore.CurrentFile = c.path;
                LoadFile();
                if (c.model.rows.back() != "")
                    c.model.rows.push_back("");
            }};
}

std::string Text(RowIndex row) { return std::string(ReadRowText(row).Text); }

void CheckRows(const Model &m, const std::string &after) {
    ASSERT_EQ(Store.LastRow + 1, static_cast<RowIndex>(m.rows.size())) << "after " << after;
    // Read in order and also backwards, since each way fills the buffers differently.
    for (RowIndex r = 0; r <= Store.LastRow; ++r)
        ASSERT_EQ(Text(r), m.rows[static_cast<size_t>(r)]) << "row " << r << " after " << after;
    for (RowIndex r = Store.LastRow; r >= 0; r -= 997)
        ASSERT_EQ(Text(r), m.rows[static_cast<size_t>(r)]) << "row " << r << " after " << after;
}

// Reads every row back. Reading moves the buffers, so sequences check only now and then:
// between checks a step meets what the steps before it left buffered.
Step Check() {
    return {"check", [](Context &c) { CheckRows(c.model, "check"); }};
}

struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

class BufferedRows : public StoreTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(BufferedRows, EveryStepSeesEveryWrite) {
    std::string text;
    Model model;
    for (int i = 0; i < kRows; ++i) {
        model.rows.push_back(std::to_string(i));
        model.rows.back().insert(0, "L");
        text += model.rows.back() + "\n";
    }
    model.rows.push_back("");
    Context c{model, LoadText(text)};
    ASSERT_EQ(Store.SegmentCount, 3);
    std::string done;
    for (const Step &step : GetParam().steps) {
        done += (done.empty() ? "" : ", ") + step.what;
        SCOPED_TRACE(done);
        step.run(c);
        if (HasFatalFailure())
            return;
    }
    CheckRows(model, "the last step");
    if (HasFatalFailure())
        return;
    // Whatever is still buffered ends up in a save.
    Save().run(c);
}

const Sequence kSequences[] = {
    {"WriteAcrossSegmentEndThenCopyPaste",
     {Write(4990, 20, "A"), Copy(4995, 10), Paste(100), Check(), Write(4990, 30, "B"),
      Paste(9990)}},
    {"CopyWhileRowsAreBuffered", {Write(0, 5, "A"), Copy(0, 8), Write(2, 2, "B"), Paste(11000)}},
    {"PasteOverBufferedRows",
     {Copy(5000, 5), Write(198, 4, "A"), PasteOver(200), Write(199, 2, "B")}},
    {"WriteThenInsertAndDeleteInTheSameSegment",
     {Write(10, 20, "A"), Insert(15, 3), Check(), Write(14, 6, "B"), Delete(12, 5),
      Write(4998, 4, "C"), Delete(4999, 2)}},
    {"DirtySegmentMovesDownWhenAnEarlierOneGoes",
     {Write(11000, 10, "A"), Delete(5000, 5000), Write(6000, 5, "B"), Delete(100, 4900)}},
    {"DirtySegmentWhileAnotherSplits",
     {Write(100, 10, "A"), Insert(7000, 6000), Write(7000, 3, "B"), Write(12990, 20, "C")}},
    {"WholeFileInOrderThenSaveThenMore",
     {Write(0, kRows, "A"), Save(), Write(5000, 100, "B"), WorkingCopy(), Write(0, 1, "C")}},
    {"ManyRecordsThenPaste", // more text than the change-file buffer holds
     {Write(0, 9000, "a long row that fills the buffer quickly "), Copy(8000, 2000), Paste(3)}},
    {"WriteBeyondTheLastRow", {Write(11990, 5, "A"), Write(12003, 2, "B"), Write(12004, 1, "C")}},
    {"OutOfOrderWrites",
     {WriteBackwards(10010, 30, "A"), WriteBackwards(5003, 5, "B"), Copy(4999, 6), Paste(0)}},
    {"SplitAndJoinOfBufferedRows",
     {Write(4998, 3, "A"), Split(4999, 2), Join(4998), Write(5000, 2, "B"), Join(5000)}},
    {"SaveReloadWriteSave",
     {Write(3, 3, "A"), SaveAndReload(), Check(), Write(4, 5000, "B"), SaveAndReload(),
      Write(0, 2, "C")}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, BufferedRows, ::testing::ValuesIn(kSequences),
                         [](const auto &info) { return std::string(info.param.name); });

// A buffered record that cannot be written when a save needs it: the save fails and says so,
// and the row is still there for the next save.
TEST_F(StoreTest, BufferedRowsStayWhenTheirFlushFails) {
    std::string path = LoadText("A\nB\nC\n");
    SetRow(1, "B changed");
    faulty.byteBudget = 0;
    SetFileIo(&faulty);
    EXPECT_TRUE(FailedSaying(SaveFile(), NotSavedMessage, "was not saved"));
    SetFileIo(nullptr);
    EXPECT_EQ(ReadFile(path), "A\nB\nC\n");
    EXPECT_EQ(Row(1), "B changed");
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), "A\nB changed\nC\n");
}

} // namespace
} // namespace vantor
