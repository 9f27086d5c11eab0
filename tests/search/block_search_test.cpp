// Find and Replace All over the loaded file's bytes in blocks give what reading every row as a
// row gives: the same hits in the same order, the same messages and the same rows after, over
// random programs with random edits and random texts, in both directions.
#include "search/search_internal.h"
#include "tests/search/search_flows.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vantor {
namespace {

using search_detail::BlockBytes;
using search_detail::RowsOneByOne;

// As regular expressions too: "1$", "a$" and "^N1" see where a row's text ends and begins
// (an overlong row's text ends where it is cut).
const char *const texts[] = {"x1",   "X1",     "g1",   "G01", "(cut)", "1.5", "X",  "aaX", "x1x",
                             "Y10 ", "absent", "S T1", "1$",  "^N1",   "ab)", "a$", "\r"};

std::string RandomText(std::mt19937 &random) { return texts[random() % 17]; }

// Rows of NC words in both cases, with CR LF or LF ends, now and then a NUL end, an empty row,
// an overlong row (beyond what a row shows), and at times no end after the last row.
std::string RandomProgram(std::mt19937 &random) {
    static const char *const words[] = {"G01", "g1",    "X1.5", "x-2",  "Y10", "Z0.25", "N10",
                                        "M30", "(CUT)", "(ab)", "F200", "S",   "T1",    "X1X1"};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    const int rows = 20 + pick(400);
    for (int r = 0; r < rows; ++r) {
        const int kind = pick(40);
        if (kind == 0) {
            text += std::string(250 + pick(30), 'a' + static_cast<char>(pick(3)));
            text += "X1";
        } else if (kind != 1) {
            for (int w = pick(6); w >= 0; --w)
                text += std::string(words[pick(14)]) + (pick(3) ? " " : "");
        }
        const int end = pick(20);
        text += end == 0 ? std::string(1, '\0') : end < 8 ? "\r\n" : "\n";
    }
    if (pick(3) == 0) // a final row that ends in one of the texts
        text += std::string(words[pick(14)]) + " " + texts[pick(16)];
    return text;
}

// What the user did before searching: rows written, inserted, deleted, split and joined,
// through the store's row operations, and at times a row being typed.
void RandomEdits(EditorSession &ed, std::mt19937 &random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int e = pick(12); e > 0; --e) {
        const RowIndex row = pick(Store.LastRow + 1);
        switch (pick(5)) {
        case 0:
            WriteRowText(row, pick(2) ? "N5 X1 y2 (new)" : "");
            break;
        case 1:
            InsertBlankRows(row, 1 + pick(3));
            break;
        case 2:
            DeleteRows(row, std::min<RowIndex>(1 + pick(4), Store.LastRow - row));
            break;
        case 3:
            SplitRow(row, pick(6));
            break;
        default:
            JoinRows(row);
            break;
        }
    }
    if (pick(3) == 0) {
        const RowIndex row = pick(Store.LastRow + 1);
        MoveCaretTo(row, 0);
        ed.Type("x1");
    }
}

struct Outcome {
    std::vector<Shown> shown;
    std::vector<std::string> messages;
    std::vector<std::string> rows;
};

// The step dialogs of one search, each expected only once the one before was answered, so
// that none is left over for the next search; at most 30, the last answered "Done".
class Steps {
  public:
    Steps(EditorSession &ed, int dialog, std::function<int()> answer, std::vector<Shown> &seen)
        : ed_(ed), dialog_(dialog), answer_(std::move(answer)), seen_(seen) {
        Expect();
    }
    // Takes the one still expected when the search ended before it.
    ~Steps() {
        if (waiting_)
            draining_ = true, search_detail::AskStep(dialog_);
    }

  private:
    void Expect() {
        waiting_ = true;
        ed_.ui.ExpectDialog(dialog_, [this](HeadlessDialog &d) {
            waiting_ = false;
            if (draining_)
                return d.Click(IDC_FIND_DONE);
            seen_.push_back(Now(ed_));
            const int answer = ++count_ < 30 ? answer_() : IDC_FIND_DONE;
            if (answer != IDC_FIND_DONE)
                Expect();
            d.Click(answer);
        });
    }
    EditorSession &ed_;
    int dialog_;
    std::function<int()> answer_;
    std::vector<Shown> &seen_;
    int count_ = 0;
    bool waiting_ = false, draining_ = false;
};

// Opens the program, edits it, then runs the Finds (each to its end or 30 hits), a Find and
// Replace that asks and a Replace All, as one seed says.
Outcome Search(unsigned seed, bool oneByOne) {
    std::mt19937 random(seed);
    RowsOneByOne = oneByOne;
    BlockBytes = random() % 2 ? 300 : 1 << 20;
    Outcome run;
    EditorSession ed;
    const std::string program = RandomProgram(random);
    if (program.find('\0') != std::string::npos)
        ed.ui.ExpectMessageBox(IDNO, "has NULLs"); // kept: they end rows
    OpenShown(ed, program);
    const size_t shownBefore = ed.ui.MessageBoxes().size();
    RandomEdits(ed, random);
    for (int find = 0; find < 3; ++find) {
        MutableSearch.MatchCase = random() % 3 == 0;
        MutableSearch.WholeWord = random() % 4 == 0;
        MutableSearch.RegularExpression = random() % 4 == 0;
        const std::string text = RandomText(random);
        const int direction = static_cast<int>(random() % 2);
        const RowIndex start = static_cast<RowIndex>(random() % (Store.LastRow + 1));
        if (Store.PendingRow < 0 || random() % 2)
            MoveCaretTo(start, 0);
        {
            Steps steps(
                ed, IDD_FIND_STEP, [] { return IDC_FIND_NEXT; }, run.shown);
            FindText(kMainWindow, text.c_str(), direction);
        }
        run.shown.push_back({-2, find, text}); // where one Find ends
    }
    // Find and Replace asking at each hit, answered at random, then Replace All.
    MoveCaretTo(static_cast<RowIndex>(random() % (Store.LastRow + 1)), 0);
    MutableSearch.SearchAction = kActionNone;
    {
        static const int answers[] = {IDC_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ONE,
                                      IDC_REPLACE_ALL};
        Steps steps(
            ed, IDD_REPLACE_STEP, [&] { return answers[random() % 4]; }, run.shown);
        FindReplace(kMainWindow, RandomText(random).c_str(), "Ab", 1);
    }
    run.shown.push_back({-3, 0, ""});
    const std::string text = RandomText(random);
    MutableSearch.SearchAction = kActionReplaceAll;
    FindReplace(kMainWindow, text.c_str(), "U", 0);
    for (size_t i = shownBefore; i < ed.ui.MessageBoxes().size(); ++i)
        run.messages.push_back(ed.ui.MessageBoxes()[i].text);
    run.rows = ed.StoreRows();
    RowsOneByOne = false;
    BlockBytes = 1 << 20;
    ResetSearchState();
    return run;
}

TEST(BlockSearch, FindsWhatRowByRowFindsOverRandomEditedPrograms) {
    const std::int64_t passedBefore = search_detail::RowsPassedOver;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Outcome rows = Search(seed, true);
        const Outcome blocks = Search(seed, false);
        EXPECT_EQ(blocks.shown, rows.shown);
        EXPECT_EQ(blocks.messages, rows.messages);
        EXPECT_EQ(blocks.rows, rows.rows);
    }
    EXPECT_GT(search_detail::RowsPassedOver, passedBefore) << "the blocks were never used";
}

// Where rows and blocks meet, each case searched down and up from row 0 both ways.
TEST(BlockSearch, FindsWhatRowByRowFindsWhereRowsAndBlocksEnd) {
    struct Case {
        const char *name;
        std::string program;
        const char *text;
        bool regularExpression;
        size_t hits; // shown down and up from row 0
    };
    std::string crossing; // rows that cross the ends of 300-byte blocks
    for (int i = 0; i < 40; ++i)
        crossing += "N" + std::to_string(i) + " G1 X" + std::to_string(i % 7) + " (ab)\r\n";
    const std::string overlong = std::string(270, 'a') + "X1";
    const Case cases[] = {
        {"an overlong row's text ends where it is cut", "N1\n" + overlong + "\nN3 a\n", "a$", true,
         4},
        {"a row longer than a block, then a hit", "N1\n" + std::string(700, 'b') + "\nX1\n", "x1",
         false, 2},
        {"a hit at the start of a row longer than a block", "X1" + std::string(700, 'b') + "\nN2\n",
         "X1", false, 2},
        {"no CR before the end of the text", "N1 X1\r\nN2 X1\n", "1$", true, 4},
        {"NUL ends", std::string("N1\0X1\0N3 x1\n", 13), "x1", false, 4},
        {"rows across block ends", crossing, "x3", false, 12},
        {"rows across block ends, an expression", crossing, "^N1.*\\(", true, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Outcome> outcomes;
        for (bool oneByOne : {true, false}) {
            RowsOneByOne = oneByOne;
            BlockBytes = 300;
            Outcome run;
            EditorSession ed;
            if (c.program.find('\0') != std::string::npos)
                ed.ui.ExpectMessageBox(IDNO, "has NULLs");
            OpenShown(ed, c.program);
            MutableSearch.RegularExpression = c.regularExpression;
            for (int direction : {1, 0}) {
                for (int i = 0; i < 30; ++i)
                    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_NEXT, &run.shown);
                FindText(kMainWindow, c.text, direction);
            }
            run.rows = ed.StoreRows();
            outcomes.push_back(run);
            RowsOneByOne = false;
            BlockBytes = 1 << 20;
            ResetSearchState();
        }
        EXPECT_EQ(outcomes[0].shown.size(), c.hits);
        EXPECT_EQ(outcomes[1].shown, outcomes[0].shown);
    }
}

// Stretches where the text stands on every row are read row by row for a while, then in blocks
// again: Replace All and Find still give what reading every row gives.
TEST(BlockSearch, DenseStretchesThenSparseOnesGiveTheSameHits) {
    std::string program;
    for (int i = 0; i < 40000; ++i)
        program += "N" + std::to_string(i) + (i < 6000 || i % 1000 == 0 ? " X1\n" : " Y2\n");
    std::vector<Outcome> outcomes;
    for (bool oneByOne : {true, false}) {
        RowsOneByOne = oneByOne;
        Outcome run;
        EditorSession ed;
        OpenShown(ed, program);
        MoveCaretTo(Store.LastRow, 0);
        {
            Steps steps(
                ed, IDD_FIND_STEP, [] { return IDC_FIND_NEXT; }, run.shown);
            FindText(kMainWindow, "x1", 0);
        }
        MoveCaretTo(0, 0);
        MutableSearch.SearchAction = kActionReplaceAll;
        FindReplace(kMainWindow, "x1", "Z3", 0);
        for (const auto &box : ed.ui.MessageBoxes())
            run.messages.push_back(box.text);
        run.rows = ed.StoreRows();
        outcomes.push_back(run);
        RowsOneByOne = false;
        ResetSearchState();
    }
    ASSERT_EQ(outcomes[0].shown.size(), 30u);
    EXPECT_EQ(outcomes[0].shown[0].row, 39000);
    EXPECT_EQ(outcomes[1].shown, outcomes[0].shown);
    EXPECT_EQ(outcomes[1].messages, outcomes[0].messages);
    EXPECT_EQ(outcomes[0].messages.back(),
              "Find and Replace Complete\n\n6034 replacements were made.");
    EXPECT_EQ(outcomes[1].rows, outcomes[0].rows);
}

} // namespace
} // namespace vantor
