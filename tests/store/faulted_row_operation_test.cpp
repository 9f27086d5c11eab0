// Each row operation under a work-file fault at any of its writes (the nth write fails, the
// nth new file cannot be made, the disk fills after a few bytes): when it says it worked, the
// rows are exactly those it makes without the fault, the empty final row after a last row with
// text included; when it says it failed, they are the rows before it.
#include "tests/store/store_fixture.h"

#include "store/store_internal.h"

namespace vantor {
namespace {

struct Operation {
    const char *name;
    std::function<bool()> run;
};

std::string Numbered(int rows, bool lastLineEnd) {
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += "N" + std::to_string(i * 10) + " X" + std::to_string(i) + "\n";
    if (!lastLineEnd)
        text.pop_back();
    return text;
}

TEST_F(StoreTest, ARowOperationUnderAFaultGivesItsRowsOrTheRowsBefore) {
    const std::vector<std::string> contents = {Numbered(2, true),     Numbered(2, false),
                                               Numbered(1, true),     "N10 X1\r\nN20 X2\r\n",
                                               Numbered(12000, true), Numbered(12000, false)};
    const std::vector<Operation> operations = {
        {"write the last row with text", [] { return WriteRowText(Store.LastRow - 1, "N9 X9"); }},
        {"write the final row", [] { return WriteRowText(Store.LastRow, "N99 NEW"); }},
        {"split the last row with text", [] { return SplitRow(Store.LastRow - 1, 3); }},
        {"split past its end", [] { return SplitRow(Store.LastRow - 1, 200); }},
        {"split the first row", [] { return SplitRow(0, 3); }},
        {"join the first rows", [] { return JoinRows(0); }},
        {"join the final row on", [] { return JoinRows(Store.LastRow - 1); }},
        {"delete the last row with text", [] { return DeleteRows(Store.LastRow - 1, 1); }},
        {"delete the final row", [] { return DeleteRows(Store.LastRow, 1); }},
        {"delete every row", [] { return DeleteRows(0, Store.LastRow); }},
        {"insert before the final row", [] { return InsertBlankRows(Store.LastRow, 2); }},
        {"delete across segments", [] { return DeleteRows(Store.LastRow / 2 - 5, 10); }},
    };
    for (const std::string &content : contents)
        for (const Operation &op : operations) {
            SCOPED_TRACE(std::string(op.name) + " in " + std::to_string(content.size()) + " bytes");
            LoadText(content);
            const std::vector<std::string> before = Rows();
            ASSERT_TRUE(op.run());
            const std::vector<std::string> made = Rows();
            for (int fault = 0; fault < 3; ++fault)
                for (int n = 1; n <= 10; ++n) {
                    LoadText(content);
                    FaultyIo io;
                    if (fault == 0)
                        io.failWriteNumber = n;
                    else if (fault == 1)
                        io.failNewFileNumber = n;
                    else
                        io.byteBudget = n * 7;
                    SetFileIo(&io);
                    const bool worked = op.run();
                    SetFileIo(nullptr);
                    TakeStoreNotices(); // the words of each are tested elsewhere
                    EXPECT_EQ(Rows(), worked ? made : before)
                        << (worked ? "worked" : "failed") << " with fault " << fault << " at " << n;
                }
        }
}

} // namespace
} // namespace vantor
