// Find and Find and Replace through their dialogs on arbitrary rows. Find shows every match
// once, in the order of the rows from the caret's row and of the columns, and changes
// nothing; Replace All makes of each row what a plain left-to-right replacement makes of it
// (no longer than a row can be) and one Undo gives every row back; a replacement holding a
// line end is refused with a message; at each step the match shown is really there; a row
// without a match is never written; no row is added or lost.
//
// The first byte chooses: bit 0 Find or Find and Replace; bit 1 upward (Find) or a step
// dialog at each match (Find and Replace); bit 2 NC Mode; bits 3-7 the caret's row. The
// second seeds the answers at the step dialogs, and its bits 5-7 tick "Match case", "Whole
// word" and "Regular expression"; a regular expression is the search text with every
// character that is not a letter or digit escaped (and $ doubled in the replacement), so that
// it finds what the plain text finds, each hit from the end of the one before. The rest is the
// search text, 0x1D, the replacement, 0x1D, the file (with one 0x1D, the replacement is the search
// text itself; with none, "G0" becomes "G00" in it). The texts are the dialogs' UTF-8: in a
// file that is not UTF-8 a text of UTF-8 characters is searched as their Latin-1 bytes, and one
// with a character Latin-1 lacks is refused with a message; bytes that are no UTF-8 are
// searched as they stand.
#include "tests/fuzz/fuzz_targets.h"

#include "app/file_commands.h"
#include "app/main_window.h"
#include "base/utf8.h"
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

struct Options {
    bool matchCase = false, wholeWord = false, regex = false;
};
Options options;       // of the run under way
bool fileUtf8 = false; // the file's bytes are all UTF-8

struct Input {
    bool replace = false, upOrAsk = false, ncMode = false;
    Options options;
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

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The text as a regular expression that finds it, within a field's 255 characters.
std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        const bool plain = IsWordCharacter(c) && c != '_';
        if (out.size() + (plain ? 1 : 2) > static_cast<size_t>(kSearchTextSize - 2))
            break;
        if (!plain)
            out += '\\';
        out += c;
    }
    return out;
}

std::string Unescaped(const std::string &pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i)
        out += pattern[i] == '\\' && i + 1 < pattern.size() ? pattern[++i] : pattern[i];
    return out;
}

std::string DollarsDoubled(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (out.size() + (c == '$' ? 2 : 1) > static_cast<size_t>(kSearchTextSize - 2))
            break;
        out += c;
        if (c == '$')
            out += '$';
    }
    return out;
}

std::string DollarsHalved(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$')
            ++i;
    }
    return out;
}

// Each character of UTF-8 as code points, or false where the bytes are no UTF-8 (a byte out
// of place, a longer form than needed, a surrogate, past U+10FFFF).
bool Decode(const std::string &s, std::vector<std::pair<std::uint32_t, std::string>> *out) {
    static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80                 ? 0
                         : c >= 0xC2 && c <= 0xDF ? 1
                         : c >= 0xE0 && c <= 0xEF ? 2
                         : c >= 0xF0 && c <= 0xF4 ? 3
                                                  : 9;
        if (n == 9 || s.size() - i <= n)
            return false;
        std::uint32_t code = n == 0 ? c : c & (0x3Fu >> n);
        for (size_t k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            code = code << 6 | (b & 0x3Fu);
        }
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (out)
            out->emplace_back(code, s.substr(i, n + 1));
        i += n + 1;
    }
    return true;
}

bool NonAscii(const std::string &s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; });
}

// The texts kept by the dialog as the file's bytes: their Latin-1 bytes when they are UTF-8
// with a character beyond ASCII and the file is not UTF-8. `missing`: the first character
// Latin-1 lacks, of the text or else of the replacement.
struct FileTexts {
    std::string text, replacement, missingInText, missingInReplacement;
};

FileTexts InFile(const std::string &text, const std::string &replacement) {
    FileTexts t{text, replacement, "", ""};
    if (fileUtf8 || !(NonAscii(text) || NonAscii(replacement)) || !Decode(text, nullptr) ||
        !Decode(replacement, nullptr))
        return t;
    auto latin1 = [](const std::string &s, std::string *out, std::string *missing) {
        std::vector<std::pair<std::uint32_t, std::string>> characters;
        Decode(s, &characters);
        out->clear();
        for (const auto &[code, bytes] : characters) {
            if (code > 0xFF) {
                *missing = bytes;
                return;
            }
            *out += static_cast<char>(code);
        }
    };
    latin1(text, &t.text, &t.missingInText);
    latin1(replacement, &t.replacement, &t.missingInReplacement);
    return t;
}

// The search text and the replacement as they stand, from what the fields kept (Find has
// no replacement).
FileTexts Kept(bool replace) {
    return InFile(Search.SearchText, replace ? Search.ReplacementText : "");
}
std::string SearchedText(bool replace = false) {
    const std::string text = Kept(replace).text;
    return options.regex ? Unescaped(text) : text;
}
std::string ReplacementMade() {
    const std::string replacement = Kept(true).replacement;
    return options.regex ? DollarsHalved(replacement) : replacement;
}

// The message of a search refused for a character Latin-1 lacks, or "" when it runs.
std::string RefusedMessage(bool replace) {
    const FileTexts t = Kept(replace);
    const std::string why = "the file is read as Latin-1, which has no ";
    if (!t.missingInText.empty())
        return std::string(Search.SearchText) + " not found: " + why + t.missingInText + ".";
    if (!t.missingInReplacement.empty())
        return "The replacement cannot be written: " + why + t.missingInReplacement + ".";
    return std::string();
}

void TickOptions(HeadlessDialog &d, const Options &o) {
    d.Tick(IDC_MATCH_CASE, o.matchCase);
    d.Tick(IDC_WHOLE_WORD, o.wholeWord);
    d.Tick(IDC_REGULAR_EXPRESSION, o.regex);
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
    // Shorter than the field: a text that fills it ends on a whole character (a test of its own).
    in.text = NoNuls(in.text).substr(0, kSearchTextSize - 2);
    in.replacement = NoNuls(in.replacement).substr(0, kSearchTextSize - 2);
    in.options = {(data[1] & 0x20) != 0, (data[1] & 0x40) != 0, (data[1] & 0x80) != 0};
    if (in.options.regex)
        in.text = Escaped(in.text), in.replacement = DollarsDoubled(in.replacement);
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
    if (text.empty() || column + text.size() > row.size())
        return false;
    const bool same = options.matchCase ? row.compare(column, text.size(), text) == 0
                                        : MatchesAt(row.c_str(), static_cast<int>(row.size()),
                                                    static_cast<int>(column), text.c_str(),
                                                    static_cast<int>(text.size()));
    const size_t end = column + text.size();
    return same && (!options.wholeWord || ((column == 0 || !IsWordCharacter(row[column - 1])) &&
                                           (end == row.size() || !IsWordCharacter(row[end]))));
}

// The hits from `from` on: every column for plain text, for a regular expression each from
// the end of the one before.
std::vector<size_t> MatchColumns(const std::string &row, const std::string &text, size_t from = 0) {
    std::vector<size_t> columns;
    for (size_t c = from; c < row.size();) {
        if (!MatchAt(row, c, text)) {
            ++c;
            continue;
        }
        columns.push_back(c);
        c += options.regex ? text.size() : 1;
    }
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
        // A whole word's left side is what the row holds by then, the text brought in too.
        const std::string now = out + s.substr(i);
        if (!MatchAt(now, out.size(), text)) {
            out += s[i++];
            continue;
        }
        size_t longer = length - text.size() + replacement.size();
        if (row.overlong || longer > static_cast<size_t>(kRowRoom)) {
            *skipped += static_cast<int>(MatchColumns(now, text, out.size()).size());
            return now;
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

std::string CompleteMessage(int made) {
    const std::string count = made == 0   ? "No replacement was made."
                              : made == 1 ? "1 replacement was made."
                                          : std::to_string(made) + " replacements were made.";
    return "Find and Replace Complete\n\n" + count;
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
// The caret's byte in its row: the view's column counts cells (a wide character takes two).
size_t CaretIndex() { return IndexOfColumn(View.LineBuffer, View.CaretColumn, View.Encoding); }

bool ShownHoldsMatch(bool ncMode, const std::string &text) {
    std::string row = View.LineBuffer;
    if (ncMode)
        return !MatchColumns(row, text).empty();
    return MatchAt(row, CaretIndex(), text);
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
        TickOptions(d, in.options);
        d.Click(IDOK);
    });
    for (int i = 0; i < kSteps; ++i)
        ui.ExpectDialog(IDD_FIND_STEP, [&, i](HeadlessDialog &d) {
            seen.push_back({View.CurrentRow, static_cast<int>(CaretIndex())});
            wrongShown = wrongShown || !ShownHoldsMatch(in.ncMode, SearchedText());
            d.Click(i == doneAt ? IDC_FIND_DONE : IDC_FIND_NEXT);
        });
    MainWndProc(kMainWindow, WM_COMMAND, IDM_FIND, 0);
    const std::string refused = RefusedMessage(false);
    if (!refused.empty())
        return seen.empty() && LastMessage(ui) == refused && Same(StoreRows(), before) ? 0 : 1;
    const std::string text = SearchedText();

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
        (toTheEnd &&
         LastMessage(ui) !=
             (seen.empty() ? std::string(Search.SearchText) + " not found." : "Search Complete")))
        return 1;
    return 0;
}

int CheckReplaceAll(HeadlessPlatform &ui, const std::vector<Row> &before) {
    const std::string text = SearchedText(true), replacement = ReplacementMade();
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
    const std::string ending =
        anyMatch ? CompleteMessage(made) : std::string(Search.SearchText) + " not found.";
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
        TickOptions(d, in.options);
        d.Click(in.upOrAsk ? IDC_FIND_NEXT : IDC_REPLACE_ALL);
        if (!d.Ended())
            d.Click(IDCANCEL);
    });
    bool anyStep = false;
    static const int kAnswers[] = {IDC_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ONE,
                                   IDC_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ALL,
                                   IDC_FIND_NEXT, IDC_FIND_DONE};
    for (int i = 0; in.upOrAsk && i < kSteps; ++i) {
        const int answer = kAnswers[Next(seed) % 8];
        ui.ExpectDialog(IDD_REPLACE_STEP, [&, answer](HeadlessDialog &d) {
            anyStep = true;
            wrongShown = wrongShown || !ShownHoldsMatch(in.ncMode, SearchedText(true));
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
    const std::string refused = RefusedMessage(true);
    if (!refused.empty())
        return !anyStep && LastMessage(ui) == refused && !Store.Modified &&
                       Same(StoreRows(), before)
                   ? 0
                   : 1;
    if (!in.upOrAsk)
        return CheckReplaceAll(ui, before);
    const std::string text = SearchedText(true), replacement = ReplacementMade();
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
    options = in.options;
    fileUtf8 = Decode(in.file, nullptr);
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
