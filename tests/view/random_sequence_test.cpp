// Random sequences of what a user does to the view: keys with and without Shift and Ctrl,
// typing, clicks and drags, the wheel and the scroll bar, window sizes, sideways scrolling,
// NC Mode, the block commands and an NC utility. After every step the view's promises hold:
// - the screen shows the store's rows from the view's top row, each with the marks the block
//   gives it, and nothing else shown marked;
// - what is shown marked is what Delete, Cut and the NC utilities change;
// - the caret is drawn on its row and column, where the next typed character goes, and its
//   row is on screen;
// - the final row is empty once nothing is being typed on it, or the utilities take it in.
#include "app/nc_commands.h"
#include "ncreader/nc_reader.h"
#include "tests/nc/nc_flows.h"
#include "tests/view/view_test_support.h"

#include <random>
#include <set>
#include <sstream>

namespace vantor {
namespace {

constexpr int kCell = 8, kCellHeight = 16;

// The NC layout as the user sees it: every word, keyword, parameter and number of a block,
// a program or an o-word on a multiple of 5 with a blank before it; every other token of the
// reader where the layout has come to, whole. `columns` receives each character's column.
std::string Layout(const std::string &text, std::vector<int> *columns = nullptr) {
    std::vector<Token> tokens;
    ReadNcRow(text, View.Dialect, tokens);
    std::string out;
    int c = 0;
    for (const Token &t : tokens) {
        const TokenKind k = t.kind;
        const bool onColumn = k == TokenKind::Word || k == TokenKind::BlockNumber ||
                              k == TokenKind::ProgramNumber || k == TokenKind::OWord ||
                              k == TokenKind::Keyword || k == TokenKind::Parameter ||
                              k == TokenKind::Assignment;
        if (onColumn && c != 0) {
            if (c % 5 == 0)
                ++c;
            while (c % 5 != 0 && c < 255)
                ++c;
        }
        for (char ch : TokenText(text, t)) {
            if (columns)
                columns->push_back(c);
            if (c < 255) {
                out.resize(static_cast<size_t>(c), ' ');
                out += ch;
            }
            ++c;
        }
    }
    return out;
}

// The character index a typed character goes to, for a caret at a text column of a row.
int TypedIndex(const std::string &text, int column) {
    if (!View.NcMode)
        return column;
    std::vector<int> columns;
    Layout(text, &columns);
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        if (columns[static_cast<size_t>(i)] >= column)
            return i;
    return static_cast<int>(text.size());
}

// Whether the row has an X address word with a literal value, as the dialect reads it.
bool HasXWord(const std::string &text, Dialect dialect) {
    std::vector<Token> tokens;
    ReadNcRow(text, dialect, tokens);
    for (const Token &token : tokens)
        if (token.kind == TokenKind::Word && token.letter == 'X' && token.literal())
            return true;
    return false;
}

class RandomSequence {
  public:
    RandomSequence(EditorSession &ed, unsigned seed) : ed_(ed), rng_(seed) {}

    void Run(int steps) {
        for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
            std::string what = Act();
            log_.push_back(what);
            SCOPED_TRACE(Log());
            CheckScreen();
            CheckCaret();
            CheckFinalRow();
        }
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(int percent) { return Pick(100) < percent; }

    std::string Log() const {
        std::ostringstream out;
        size_t from = log_.size() > 25 ? log_.size() - 25 : 0;
        for (size_t i = from; i < log_.size(); ++i)
            out << "\n  step " << i << ": " << log_[i];
        return out.str();
    }

    RowIndex Top() const { return View.CurrentRow - View.CaretScreenRow; }

    // ---- what the user does ---------------------------------------------------------

    std::string Act() {
        int kind = Pick(100);
        if (kind < 30)
            return MovementKey();
        if (kind < 40)
            return TypeAndCheck();
        if (kind < 46)
            return EditingKey();
        if (kind < 58)
            return Mouse();
        if (kind < 66)
            return Scroll();
        if (kind < 70)
            return Resize();
        if (kind < 73)
            return SidewaysScroll();
        if (kind < 75) {
            ed_.Command(IDM_NC_MODE);
            return "NC Mode";
        }
        if (kind < 84)
            return RemoveBlockAndCheck();
        if (kind < 92)
            return CopyOrPaste();
        return UtilityAndCheck();
    }

    std::string MovementKey() {
        static const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP,    VK_DOWN,
                                   VK_HOME, VK_END,   VK_PRIOR, VK_NEXT};
        static const char *names[] = {"Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn"};
        int k = Pick(8);
        bool shift = Chance(45);
        bool ctrl = (keys[k] == VK_HOME || keys[k] == VK_END) && Chance(15);
        int repeat = 1 + Pick(keys[k] == VK_LEFT || keys[k] == VK_RIGHT ? 12 : 4);
        for (int i = 0; i < repeat; ++i)
            ed_.Key(keys[k], shift, ctrl);
        return std::string(shift ? "Shift+" : "") + (ctrl ? "Ctrl+" : "") + names[k] + " x" +
               std::to_string(repeat);
    }

    // Types one character and checks that it went where the caret is drawn.
    std::string TypeAndCheck() {
        static const char chars[] = "QX5. (";
        char c = chars[Pick(6)];
        bool check = !View.BlockMarking && !View.OverwriteMode;
        RowIndex row = Top() + ed_.ui.CaretRow();
        int column = ed_.ui.CaretColumn() + View.HScrollColumn;
        std::string before = ed_.StoreRow(row);
        ed_.Type(std::string(1, c));
        std::string what = std::string("type '") + c + "'";
        if (!check)
            return what;
        int index = TypedIndex(before, column);
        std::string expected = before;
        if (static_cast<int>(before.size()) < 250 && index < 251) {
            if (index > static_cast<int>(expected.size()))
                expected.resize(static_cast<size_t>(index), ' ');
            expected.insert(static_cast<size_t>(index), 1, c);
        }
        EXPECT_EQ(ed_.StoreRow(row), expected)
            << "typed at the drawn caret, row " << row << " column " << column;
        return what;
    }

    std::string EditingKey() {
        switch (Pick(7)) {
        case 0:
            ed_.Key(VK_RETURN);
            return "Enter";
        case 1:
            ed_.ui.PressKey(VK_RETURN, false, true);
            return "Ctrl+Enter";
        case 2:
            ed_.Key(VK_BACK);
            return "Backspace";
        case 3:
            ed_.ui.PressKey(VK_ESCAPE, false, false, 27);
            return "Escape";
        case 4:
            ed_.Key(VK_TAB);
            return "Tab";
        case 5:
            ed_.Key(VK_INSERT);
            return "Insert";
        default:
            ed_.Key('Q', false, true); // no command: changes nothing
            return "Ctrl+Q";
        }
    }

    std::pair<int, int> RandomCell(bool mayLeave) {
        int columns = View.ScreenColumns, rows = View.LastScreenRow + 1;
        int column = Pick(columns);
        int row = Pick(rows);
        if (mayLeave && Chance(15))
            row = Chance(50) ? -1 - Pick(3) : rows + Pick(3);
        return {column, row};
    }

    std::string Mouse() {
        auto [c0, r0] = RandomCell(false);
        std::ostringstream what;
        what << "press " << c0 << "," << r0;
        ed_.MouseMove(c0, r0, false);
        ed_.MouseDown(c0, r0);
        int moves = Pick(4);
        int c = c0, r = r0;
        for (int i = 0; i < moves; ++i) {
            std::tie(c, r) = RandomCell(true);
            ed_.MouseMove(c, r);
            what << " move " << c << "," << r;
            if (r < 0 || r > View.LastScreenRow) {
                Rect client = ed_.ui.ClientRectOnScreen();
                ed_.ui.SetCursorOnScreen({c * kCell, client.top + r * kCellHeight});
                ed_.ui.FireTimer(1);
                what << " tick";
            }
        }
        ed_.MouseUp(c, r);
        what << " release";
        return what.str();
    }

    std::string Scroll() {
        switch (Pick(5)) {
        case 0:
        case 1: {
            int code = Chance(50) ? SB_LINEUP : SB_LINEDOWN;
            for (int i = 0; i < 3; ++i)
                ed_.Scroll(code); // a wheel notch
            return code == SB_LINEUP ? "wheel up" : "wheel down";
        }
        case 2:
            ed_.Scroll(Chance(50) ? SB_PAGEUP : SB_PAGEDOWN);
            return "bar page";
        default: {
            int pos = Pick(ed_.ui.ScrollHigh() + 1);
            ed_.Scroll(SB_THUMBTRACK, pos);
            ed_.Scroll(SB_THUMBPOSITION, pos);
            return "thumb " + std::to_string(pos);
        }
        }
    }

    std::string Resize() {
        static const int sizes[][2] = {{800, 600}, {600, 250}, {300, 160}, {1280, 800}, {440, 400}};
        const int *s = sizes[Pick(5)];
        ed_.ui.Resize(s[0], s[1]);
        return "resize " + std::to_string(s[0]) + "x" + std::to_string(s[1]);
    }

    std::string SidewaysScroll() {
        static const int codes[] = {SB_LINELEFT, SB_LINERIGHT, SB_PAGELEFT, SB_PAGERIGHT};
        int code = codes[Pick(4)];
        ed_.ui.Send(WM_HSCROLL, MakeWParam(code, 0), 0);
        return "sideways " + std::to_string(code);
    }

    // Delete or Cut: the rows or characters shown marked go, nothing else changes.
    std::string RemoveBlockAndCheck() {
        int command = Chance(60) ? IDM_DELETE : IDM_CUT;
        std::string what = command == IDM_DELETE ? "Delete" : "Cut";
        MarkedBlock block = CurrentBlockInText();
        bool onScreen = BlockOnScreen(block);
        std::vector<std::string> before = ed_.StoreRows();
        ed_.ui.PressKey(command == IDM_DELETE ? VK_DELETE : 'X', false, command == IDM_CUT);
        if (block.Kind == BlockKind::None)
            return what + " (no block)";
        std::vector<std::string> expected = before;
        if (!onScreen) {
            what += " (block off screen)";
        } else if (block.Kind == BlockKind::Rows) {
            expected.erase(expected.begin() + block.FirstRow, expected.begin() + block.LastRow + 1);
            if (expected.empty() || !expected.back().empty())
                expected.push_back("");
        } else if (block.FromColumn < block.ToColumn) {
            std::string &row = expected[static_cast<size_t>(block.FirstRow)];
            if (block.FromColumn < static_cast<int>(row.size()))
                row.erase(static_cast<size_t>(block.FromColumn),
                          static_cast<size_t>(block.ToColumn - block.FromColumn));
        }
        std::ostringstream detail;
        detail << what << " of rows " << block.FirstRow << ".." << block.LastRow << " columns "
               << block.FromColumn << ".." << block.ToColumn;
        EXPECT_EQ(ed_.StoreRows(), expected) << detail.str();
        return detail.str();
    }

    std::string CopyOrPaste() {
        if (Chance(50)) {
            ed_.Key('C', false, true);
            return "Copy";
        }
        ed_.Key('V', false, true);
        return "Paste";
    }

    // Shift X by 1: exactly the rows shown marked change, or every row with text.
    std::string UtilityAndCheck() {
        if (Store.PendingRow == Store.LastRow)
            ed_.Key(VK_HOME); // the command writes the row first; keep this check simple
        MarkedBlock block = CurrentBlock();
        std::vector<std::string> before = ed_.StoreRows();
        RowIndex first = 0, end = static_cast<RowIndex>(before.size());
        if (block.Kind == BlockKind::Rows)
            first = block.FirstRow, end = block.LastRow + 1;
        else if (block.Kind == BlockKind::InRow)
            end = first;
        const Dialect dialect = OpenFileDialect();
        Shift(ed_, "1", "1", "X");
        std::vector<std::string> after = ed_.StoreRows();
        EXPECT_EQ(after.size(), before.size());
        for (size_t i = 0; i < std::min(after.size(), before.size()); ++i) {
            RowIndex r = static_cast<RowIndex>(i);
            bool inRange = r >= first && r < end && HasXWord(before[i], dialect);
            if (inRange)
                EXPECT_NE(after[i], before[i]) << "row " << r << " in the range";
            else
                EXPECT_EQ(after[i], before[i]) << "row " << r << " outside the range";
        }
        return "Shift X of rows " + std::to_string(first) + ".." + std::to_string(end - 1);
    }

    // ---- what must hold after every step -------------------------------------------

    bool Inverse(int column, int screenRow) const {
        return ed_.BackgroundAt(column, screenRow) == kBlack;
    }

    void CheckScreen() {
        MarkedBlock block = CurrentBlock();
        RowIndex top = Top();
        int columns = View.ScreenColumns;
        for (int s = 0; s <= View.LastScreenRow; ++s) {
            RowIndex r = top + s;
            std::string text = r <= Store.LastRow ? ed_.StoreRow(r) : "";
            if (View.NcMode)
                text = Layout(text);
            std::string shown = text.size() > static_cast<size_t>(View.HScrollColumn)
                                    ? text.substr(static_cast<size_t>(View.HScrollColumn))
                                    : "";
            shown = shown.substr(0, static_cast<size_t>(columns));
            while (!shown.empty() && shown.back() == ' ')
                shown.pop_back();
            std::string grid = ed_.ui.RowText(s).substr(0, static_cast<size_t>(columns));
            while (!grid.empty() && grid.back() == ' ')
                grid.pop_back();
            EXPECT_EQ(grid, shown) << "screen row " << s << " shows row " << r;
            for (int c = 0; c < columns; ++c) {
                int column = c + View.HScrollColumn;
                bool marked = r <= Store.LastRow && block.HasRow(r) &&
                              (block.Kind == BlockKind::Rows ||
                               (column >= block.FromColumn && column < block.ToColumn &&
                                column < static_cast<int>(text.size())));
                if (Inverse(c, s) != marked) {
                    ADD_FAILURE() << "screen row " << s << " (row " << r << ") column " << c
                                  << (marked ? " is marked but not shown so"
                                             : " is shown marked but is not");
                    return;
                }
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }

    void CheckCaret() {
        EXPECT_GE(View.CaretScreenRow, 0);
        EXPECT_LE(View.CaretScreenRow, View.LastScreenRow) << "the caret's row is off screen";
        EXPECT_LE(View.CaretScreenRow, View.CurrentRow);
        EXPECT_GE(View.CurrentRow, 0);
        EXPECT_LE(View.CurrentRow, Store.LastRow);
        int screenColumn = View.CaretColumn - View.HScrollColumn;
        EXPECT_GE(screenColumn, 0);
        EXPECT_LT(screenColumn, View.ScreenColumns);
        EXPECT_EQ(ed_.ui.CaretRow(), View.CaretScreenRow) << "drawn caret row";
        EXPECT_EQ(ed_.ui.CaretColumn(), screenColumn) << "drawn caret column";
        EXPECT_EQ(ed_.ui.CaretVisible(), View.BlockMarking == 0);
    }

    void CheckFinalRow() {
        if (Store.PendingRow == Store.LastRow)
            return;
        bool finalHasText = !ed_.StoreRow(Store.LastRow).empty();
        EXPECT_FALSE(finalHasText) << "the final row holds text";
        if (finalHasText && CurrentBlock().Kind == BlockKind::None) {
            EXPECT_EQ(UtilityRowRange().end, Store.LastRow + 1);
        }
    }

    EditorSession &ed_;
    std::mt19937 rng_;
    std::vector<std::string> log_;
};

std::string SequenceFile() {
    std::string text;
    for (int i = 0; i < 70; ++i) {
        text += "N" + std::to_string(10 * (i + 1)) + " G01 X" + std::to_string(i) + ".5 Y-" +
                std::to_string(i % 7) + ".25";
        if (i % 9 == 4)
            text += " (A LONG COMMENT THAT RUNS PAST THE RIGHT EDGE OF A SMALL WINDOW) Z1.0 F200";
        if (i % 11 == 7)
            text += " M8 (X IN A COMMENT)";
        text += "\n";
    }
    return text;
}

TEST(RandomSequences, TheScreenTheMarksAndTheCaretStayTrue) {
    for (unsigned seed = 1; seed <= 12 && !::testing::Test::HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        EditorSession ed;
        ed.Open(SequenceFile());
        ed.ui.Resize(800, 600);
        ed.ui.Send(WM_SETFOCUS);
        RandomSequence(ed, seed).Run(400);
        ed.ExpectNoSurprises();
    }
}

} // namespace
} // namespace vantor
