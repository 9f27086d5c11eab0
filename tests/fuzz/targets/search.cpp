// Find and Find and Replace through their dialogs on arbitrary rows. Find shows every match
// once, in the order of the rows from the caret's row and of the columns, and changes
// nothing; Replace All makes of each row what a plain left-to-right replacement makes of it
// (no longer than a row can be) and one Undo gives every row back; a replacement holding a
// line end is refused with a message; at each step the match shown is really there; a row
// without a match is never written; no row is added or lost.
//
// The first byte chooses: bit 0 Find or Find and Replace; bit 1 upward (Find) or a step
// dialog at each match (Find and Replace); bit 2 NC Mode; bits 3-7 the caret's row. The
// second seeds the answers at the step dialogs. The rest is the search text, 0x1D, the
// replacement, 0x1D, the file (with one 0x1D, the replacement is the search text itself;
// with none, "G0" becomes "G00" in it).
#include "tests/fuzz/fuzz_targets.h"

#include "app/file_commands.h"
#include "app/main_window.h"
#include "platform/headless/headless_platform.h"
#include "resources/resources.h"
#include "resources/search_dialog_ids.h"
#include "search/search.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "view/view.h"

#include <algorithm>
#include <cstring>

namespace vantor::fuzz {

namespace {

constexpr int kMaxRows = 48;
constexpr int kSteps = 64;    // step dialogs answered; the next one is closed (Done)
constexpr int kRowRoom = 255; // the longest row a replacement may make

struct Row {
    std::string text;
    char type = 0;
    bool overlong = false;
};

struct Input {
    bool replace = false, upOrAsk = false, ncMode = false;
    int caretRow = 0;
    unsigned seed = 0;
    std::string text, replacement, file;
};

std::string NoNuls(std::string s) {
    for (char &c : s)
        if (c == '\0')
            c = ' ';
    return s;
}

Input Read(const std::uint8_t *data, std::size_t size) {
    Input in;
    in.replace = data[0] & 1;
    in.upOrAsk = data[0] & 2;
    in.ncMode = data[0] & 4;
    in.caretRow = data[0] >> 3;
    in.seed = data[1];
    std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
    size_t first = rest.find('\x1d');
    size_t second = first == std::string::npos ? first : rest.find('\x1d', first + 1);
    if (first == std::string::npos) {
        in.text = "G0", in.replacement = "G00", in.file = rest;
    } else if (second == std::string::npos) {
        in.text = in.replacement = rest.substr(0, first);
        in.file = rest.substr(first + 1);
    } else {
        in.text = rest.substr(0, first);
        in.replacement = rest.substr(first + 1, second - first - 1);
        in.file = rest.substr(second + 1);
    }
    // Dialog fields hold no NUL and at most 255 characters; a few rows keep each run short.
    in.text = NoNuls(in.text).substr(0, kSearchTextSize - 1);
    in.replacement = NoNuls(in.replacement).substr(0, kSearchTextSize - 1);
    in.file = NoNuls(in.file);
    size_t end = 0;
    for (int n = 0; n < kMaxRows && end < in.file.size(); ++n) {
        end = in.file.find('\n', end);
        end = end == std::string::npos ? in.file.size() : end + 1;
    }
    in.file.resize(std::min(end, in.file.size()));
    return in;
}

std::vector<Row> StoreRows() {
    std::vector<Row> rows;
    for (RowIndex r = 0; r <= Store.LastRow; ++r) {
        Row row;
        const RowText read = ReadRowText(r);
        row.type = read.Type;
        row.text = read.Text;
        row.overlong = read.Overlong;
        rows.push_back(row);
    }
    return rows;
}

std::string Folded(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

bool Same(const std::vector<Row> &a, const std::vector<Row> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r)
        if (a[r].text != b[r].text || a[r].type != b[r].type)
            return false;
    return true;
}

bool MatchAt(const std::string &row, size_t column, const std::string &text) {
    return !text.empty() &&
           MatchesAt(row.c_str(), static_cast<int>(row.size()), static_cast<int>(column),
                     text.c_str(), static_cast<int>(text.size()));
}

std::vector<size_t> MatchColumns(const std::string &row, const std::string &text) {
    std::vector<size_t> columns;
    for (size_t c = 0; c < row.size(); ++c)
        if (MatchAt(row, c, text))
            columns.push_back(c);
    return columns;
}

// What Replace All makes of one row, left to right, never over the text brought in; a
// replacement that would make the row too long is not made, nor is any after it. The matches
// left from there on are counted in `skipped`.
std::string Replaced(const Row &row, const std::string &text, const std::string &replacement,
                     int *made, int *skipped) {
    std::string out;
    const std::string &s = row.text;
    size_t length = s.size();
    for (size_t i = 0; i < s.size();) {
        if (!MatchAt(s, i, text)) {
            out += s[i++];
            continue;
        }
        size_t longer = length - text.size() + replacement.size();
        if (row.overlong || longer > static_cast<size_t>(kRowRoom)) {
            std::string tail = s.substr(i);
            *skipped += static_cast<int>(MatchColumns(tail, text).size());
            return out + tail;
        }
        out += replacement;
        length = longer;
        ++*made;
        i += text.size();
    }
    return out;
}

std::string SkippedMessage(int count) {
    if (count == 1)
        return "1 replacement was not made because its row would be longer than 255 "
               "characters.";
    return std::to_string(count) +
           " replacements were not made because their rows would be longer than 255 "
           "characters.";
}

std::string LastMessage(const HeadlessPlatform &ui) {
    return ui.MessageBoxes().empty() ? std::string() : ui.MessageBoxes().back().text;
}

// The rows in the order a search visits them from `start`.
std::vector<RowIndex> VisitOrder(RowIndex start, RowIndex last, bool down) {
    std::vector<RowIndex> order;
    for (RowIndex k = 0; k <= last; ++k)
        order.push_back(down ? (start + k) % (last + 1) : (start - k + last + 1) % (last + 1));
    return order;
}

struct Shown {
    RowIndex row;
    int column;
    bool operator==(const Shown &) const = default;
};

// At a step dialog: the row shown holds the text at the caret (in NC Mode the caret stands
// at the layout column, so the row must hold it somewhere).
bool ShownHoldsMatch(bool ncMode, const std::string &text) {
    std::string row = View.LineBuffer;
    if (ncMode)
        return !MatchColumns(row, text).empty();
    return MatchAt(row, static_cast<size_t>(View.CaretColumn), text);
}

unsigned Next(unsigned &seed) { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; }

int CheckFind(HeadlessPlatform &ui, const Input &in, const std::vector<Row> &before) {
    const RowIndex start = View.CurrentRow;
    unsigned seed = in.seed;
    const int doneAt = static_cast<int>(Next(seed) % (kSteps + 16)); // past kSteps: never
    std::vector<Shown> seen;
    bool wrongShown = false;
    ui.ExpectDialog(IDD_FIND, [&](HeadlessDialog &d) {
        d.Clear(IDC_FIND_TEXT);
        d.Type(IDC_FIND_TEXT, in.text);
        if (in.upOrAsk)
            d.Click(IDC_FIND_UP);
        d.Click(IDOK);
    });
    for (int i = 0; i < kSteps; ++i)
        ui.ExpectDialog(IDD_FIND_STEP, [&, i](HeadlessDialog &d) {
            seen.push_back({View.CurrentRow, View.CaretColumn});
            wrongShown = wrongShown || !ShownHoldsMatch(in.ncMode, Search.SearchText);
            d.Click(i == doneAt ? IDC_FIND_DONE : IDC_FIND_NEXT);
        });
    MainWndProc(kMainWindow, WM_COMMAND, IDM_FIND, 0);
    const std::string text = Search.SearchText;

    std::vector<Shown> expected;
    for (RowIndex r : VisitOrder(start, static_cast<RowIndex>(before.size()) - 1, !in.upOrAsk))
        for (size_t c : MatchColumns(before[static_cast<size_t>(r)].text, text))
            expected.push_back({r, static_cast<int>(c)});
    const size_t answered = std::min<size_t>(kSteps, static_cast<size_t>(doneAt) + 1);
    const bool toTheEnd = expected.size() < answered;
    expected.resize(std::min(expected.size(), answered));
    if (wrongShown || seen.size() != expected.size())
        return 1;
    for (size_t k = 0; k < seen.size(); ++k)
        if (seen[k].row != expected[k].row || (!in.ncMode && seen[k].column != expected[k].column))
            return 1;
    if (!Same(StoreRows(), before))
        return 1;
    // To its end: the search says how it ended.
    if (Store.Modified ||
        (toTheEnd && LastMessage(ui) != (seen.empty() ? text + " not found." : "Search Complete")))
        return 1;
    return 0;
}

int CheckReplaceAll(HeadlessPlatform &ui, const std::vector<Row> &before) {
    const std::string text = Search.SearchText, replacement = Search.ReplacementText;
    const std::vector<Row> after = StoreRows();
    if (after.size() != before.size())
        return 1;
    int made = 0, skipped = 0;
    bool anyMatch = false;
    for (size_t r = 0; r < before.size(); ++r) {
        const bool matched = !MatchColumns(before[r].text, text).empty();
        anyMatch = anyMatch || matched;
        if (after[r].text != Replaced(before[r], text, replacement, &made, &skipped))
            return 1;
        if (!matched && after[r].type != before[r].type)
            return 1; // a row without a match is not written
    }
    if ((Store.Modified != 0) != (made > 0))
        return 1;
    const std::vector<ShownMessageBox> &boxes = ui.MessageBoxes();
    if (skipped > 0 && LastMessage(ui) != SkippedMessage(skipped))
        return 1;
    const std::string ending = anyMatch ? "Find and Replace Complete" : text + " not found.";
    if (std::none_of(boxes.begin(), boxes.end(), [&](auto &b) { return b.text == ending; }))
        return 1;
    if (made == 0)
        return 0;
    // Replace All is one step of the history.
    MainWndProc(kMainWindow, WM_COMMAND, IDM_UNDO, 0);
    const std::vector<Row> undone = StoreRows();
    for (size_t r = 0; r < before.size(); ++r)
        if (undone.size() != before.size() || undone[r].text != before[r].text)
            return 1;
    return 0;
}

int CheckReplace(HeadlessPlatform &ui, const Input &in, const std::vector<Row> &before) {
    unsigned seed = in.seed;
    bool wrongShown = false;
    ui.ExpectDialog(IDD_FIND_REPLACE, [&](HeadlessDialog &d) {
        d.Clear(IDC_FIND_TEXT);
        d.Type(IDC_FIND_TEXT, in.text);
        d.Clear(IDC_REPLACE_TEXT);
        d.Type(IDC_REPLACE_TEXT, in.replacement);
        d.Click(in.upOrAsk ? IDC_FIND_NEXT : IDC_REPLACE_ALL);
        if (!d.Ended())
            d.Click(IDCANCEL);
    });
    static const int kAnswers[] = {IDC_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ONE,
                                   IDC_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ALL,
                                   IDC_FIND_NEXT, IDC_FIND_DONE};
    for (int i = 0; in.upOrAsk && i < kSteps; ++i) {
        const int answer = kAnswers[Next(seed) % 8];
        ui.ExpectDialog(IDD_REPLACE_STEP, [&, answer](HeadlessDialog &d) {
            wrongShown = wrongShown || !ShownHoldsMatch(in.ncMode, Search.SearchText);
            d.Click(answer);
        });
    }
    MainWndProc(kMainWindow, WM_COMMAND, IDM_REPLACE, 0);
    if (wrongShown)
        return 1;
    if (in.replacement.find_first_of("\r\n") != std::string::npos)
        return LastMessage(ui) == "The replacement cannot hold a line end." && !Store.Modified &&
                       Same(StoreRows(), before)
                   ? 0
                   : 1; // a row ends at a line end: such a replacement is refused
    if (!in.upOrAsk)
        return CheckReplaceAll(ui, before);
    const std::string text = Search.SearchText, replacement = Search.ReplacementText;
    const std::vector<Row> after = StoreRows();
    if (after.size() != before.size())
        return 1;
    for (size_t r = 0; r < before.size(); ++r) {
        const bool matched = !MatchColumns(before[r].text, text).empty();
        if (!matched && (after[r].text != before[r].text || after[r].type != before[r].type))
            return 1;
        // Matched without regard to case, the same text puts its own case in.
        if (text == replacement && Folded(after[r].text) != Folded(before[r].text))
            return 1;
    }
    return 0;
}

} // namespace

int FuzzSearch(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const Input in = Read(data, size);
    const std::string path = JoinPath(ScratchDir(), "search.nc");
    WriteBytes(path, reinterpret_cast<const std::uint8_t *>(in.file.data()), in.file.size());

    HeadlessPlatform ui;
    StartWindow(ui);
    MutableStore.CurrentFile = path;
    OpenStartupFile(kMainWindow);
    int broken = 0;
    if (Store.FileOpen) {
        if (in.ncMode)
            MainWndProc(kMainWindow, WM_COMMAND, IDM_NC_MODE, 0);
        for (int i = 0; i < in.caretRow; ++i)
            ui.PressKey(VK_DOWN);
        const std::vector<Row> before = StoreRows();
        broken = in.replace ? CheckReplace(ui, in, before) : CheckFind(ui, in, before);
    }
    EndWindow();
    return broken;
}

} // namespace vantor::fuzz
