// The search passes: every row once from the caret's row (the rows of plain text's unchanged
// segments found in blocks of the loaded file, row_skipper.cpp), each match shown and handled
// through the step dialogs.
#include "search/search.h"

#include "nc/nc_grammar.h"
#include "platform/dialog_library.h"
#include "platform/status_line.h"
#include "resources/resources.h"
#include "search/search_internal.h"
#include "store/undo.h"
#include "view/view.h"

#include <chrono>
#include <cstring>
#include <string>

namespace vantor {

template <> SearchState OwnedState<SearchState, search_detail::Owner>::state_{};

void ResetSearchState() { MutableSearch = SearchState(); }

namespace {

constexpr int kMaxRowLength = kLineBufferSize - 1;

inline char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

using search_detail::Hit;
using search_detail::Pattern;

// The row being searched, kept apart from the store's text, which showing a match reads over.
struct SearchRow {
    char text[kLineBufferSize];
    int length = 0;
    bool overlong = false; // the store shows only its start; it is never rewritten
};

// Takes the row read when it holds a hit; false for any other row. The row is copied because
// showing a hit reads other rows.
bool TakeRow(const RowText &read, const Pattern &pattern, SearchRow &r) {
    Hit hit;
    const int length = static_cast<int>(read.Text.size());
    if (!pattern.Next(read.Text.data(), length, 0, hit))
        return false;
    r.length = length;
    std::memcpy(r.text, read.Text.data(), static_cast<size_t>(r.length));
    r.text[r.length] = '\0';
    r.overlong = read.Overlong;
    return true;
}

bool NextHit(const Pattern &pattern, const SearchRow &r, int from, Hit &hit) {
    return pattern.Next(r.text, r.length, from, hit);
}

// The row searched just before `row` in the direction.
RowIndex Before(RowIndex row, int direction) {
    if (direction)
        return row <= 0 ? Store.LastRow : row - 1;
    return row >= Store.LastRow ? 0 : row + 1;
}

// The status line's row field follows the search, redrawn every few tens of milliseconds
// rather than for every row, so that it never costs more than the search.
class RowProgress {
  public:
    void Show(RowIndex row) {
        last_ = row;
        if ((calls_++ & 255) != 0)
            return;
        auto now = Clock::now();
        if (now - shown_ < kInterval)
            return;
        shown_ = now;
        ShowProgressRow(row);
    }
    // The field shows the row searched last.
    void Flush() const { ShowProgressRow(last_); }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kInterval = std::chrono::milliseconds(30);
    RowIndex last_ = 0;
    unsigned calls_ = 0;
    Clock::time_point shown_{};
};

// The width a match takes on screen: its characters, or in NC Mode the layout columns from
// its first character to its last.
int ShownLength(const SearchRow &r, int column, int textLength) {
    if (!View.NcMode || textLength == 0)
        return textLength;
    char prefix[kLineBufferSize];
    auto layoutEnd = [&](int characters) {
        std::memcpy(prefix, r.text, static_cast<size_t>(characters));
        prefix[characters] = '\0';
        return NcLayoutLength(prefix);
    };
    return layoutEnd(column + textLength) - layoutEnd(column + 1) + 1;
}

// The screen column of the row's character at `column`: its cells counted (a UTF-8 file's
// characters may take several bytes or two cells), or in NC Mode its layout column.
int ShownColumn(const SearchRow &r, int column) {
    if (!View.NcMode)
        return ColumnOfIndex(std::string_view(r.text, static_cast<size_t>(r.length)),
                             static_cast<size_t>(column), View.Encoding);
    char prefix[kLineBufferSize];
    std::memcpy(prefix, r.text, static_cast<size_t>(column) + 1);
    prefix[column + 1] = '\0';
    return NcLayoutLength(prefix) - 1;
}

void ShowMatch(WindowId window, RowIndex row, const SearchRow &r, int column, int textLength) {
    ShowFoundText(window, row, column, ShownLength(r, column, textLength));
    ShowCaretPosition(); // the status line's row and column follow the caret to the match
}

// The text column of the hit Find showed last when the caret still sits on it, or -1.
int HitUnderCaret(RowIndex row, const SearchRow &r, const Pattern &pattern) {
    const int p = Search.HitColumn;
    Hit hit;
    if (row != Search.HitRow || View.CaretColumn != Search.HitCaretColumn ||
        !NextHit(pattern, r, p, hit) || hit.column != p || ShownColumn(r, p) != View.CaretColumn)
        return -1;
    return p;
}

// With the caret on a hit, the start row is visited twice: first for what lies beyond the hit
// in the direction, at the end of the wrap for the hit and what lies before it.
bool VisitsColumn(int column, int hit, int direction, bool wrapped) {
    if (direction)
        return wrapped ? column <= hit : column > hit;
    return wrapped ? column >= hit : column < hit;
}

// Replaces the hit and stores the row; `from` is where the search of the row goes on, past the
// text brought in, which is not searched again. False when the row cannot take the
// replacement.
bool ReplaceMatch(RowIndex row, SearchRow &r, const Hit &hit, const Pattern &pattern,
                  const char *replacement, int &from) {
    char brought[kLineBufferSize];
    const int room = kMaxRowLength - (r.length - hit.length);
    const int length =
        r.overlong || room < 0 ? -1 : pattern.Expand(r.text, replacement, brought, room);
    if (length < 0)
        return false;
    const int p = hit.column;
    const int newLength = r.length - hit.length + length;
    std::memmove(r.text + p + length, r.text + p + hit.length,
                 static_cast<size_t>(r.length - p - hit.length));
    std::memcpy(r.text + p, brought, static_cast<size_t>(length));
    r.text[newLength] = '\0';
    r.length = newLength;
    WriteRowText(row, std::string_view(r.text, static_cast<size_t>(r.length)));
    MarkModified();
    from = p + length;
    return true;
}

std::string NotFoundText(const char *text) { return std::string(text) + " not found."; }

// The texts of a search in the file's encoding: as typed in a UTF-8 file, in Latin-1 in any
// other; for text of ASCII alone both are the same and the file is not looked at.
struct FileTexts {
    std::string text, replacement;
    bool utf8 = false;
    std::string problem; // why the search cannot run
};

std::string NoSuchCharacter(const std::string &missing) {
    return "the file is read as Latin-1, which has no " + missing + ".";
}

FileTexts InFile(const char *text, const char *replacement) {
    FileTexts t;
    const bool ascii =
        !search_detail::HoldsNonAscii(text) && !search_detail::HoldsNonAscii(replacement);
    if (!ascii && !(search_detail::IsUtf8(text) && search_detail::IsUtf8(replacement))) {
        // Not text a dialog gives: its bytes are searched as they stand.
        t.text = text, t.replacement = replacement;
        return t;
    }
    // The file is read as the view shows it (chosen at its load, changed in the View menu).
    t.utf8 = (!ascii || Search.RegularExpression) && View.Encoding == TextEncoding::Utf8;
    std::string missing;
    if (!search_detail::InFileEncoding(text, t.utf8, t.text, missing))
        t.problem = std::string(text) + " not found: " + NoSuchCharacter(missing);
    else if (!search_detail::InFileEncoding(replacement, t.utf8, t.replacement, missing))
        t.problem = "The replacement cannot be written: " + NoSuchCharacter(missing);
    return t;
}

std::string InvalidText(const Pattern &pattern) {
    return "The regular expression is not valid: " + pattern.Error() + ".";
}

// An end reached carries the information icon; what went wrong keeps the warning.
void Tell(const std::string &text, const char *caption, unsigned icon = MB_ICONEXCLAMATION) {
    Plat().MessageBox(text, caption, MB_OK | icon);
}

std::string MadeText(int count) {
    if (count == 0)
        return "No replacement was made.";
    if (count == 1)
        return "1 replacement was made.";
    return std::to_string(count) + " replacements were made.";
}

std::string SkippedText(int count) {
    if (count == 1)
        return "1 replacement was not made because its row would be longer than 255 "
               "characters.";
    return std::to_string(count) +
           " replacements were not made because their rows would be longer than 255 "
           "characters.";
}

} // namespace

bool MatchesAt(const char *row, int rowLength, int column, const char *text, int textLength) {
    if (textLength <= 0 || column < 0 || column + textLength > rowLength)
        return false;
    for (int k = 0; k < textLength; ++k)
        if (Fold(row[column + k]) != Fold(text[k]))
            return false;
    return true;
}

void FindText(WindowId window, const char *text, int direction) {
    const FileTexts texts = InFile(text, "");
    if (!texts.problem.empty()) {
        Tell(texts.problem, "Search");
        return;
    }
    const Pattern pattern(texts.text.c_str(), Search.MatchCase, Search.WholeWord,
                          Search.RegularExpression, texts.utf8);
    if (!pattern.Error().empty()) {
        Tell(InvalidText(pattern), "Search");
        return;
    }
    const RowIndex start = View.CurrentRow;
    search_detail::WaitCursor wait;
    wait.On();
    RowProgress progress;
    search_detail::RowSkipper rows(texts.text, Search.MatchCase, pattern);
    SearchRow current;
    // Find opened again on the hit it showed goes on to the next one.
    const int hit =
        TakeRow(ReadRowText(start), pattern, current) ? HitUnderCaret(start, current, pattern) : -1;
    bool found = false, done = false, wrapped = false;
    RowIndex row = start;
    for (;;) {
        const RowText read = ReadRowText(row);
        progress.Show(row);
        const bool matched = TakeRow(read, pattern, current);
        Hit h;
        for (int from = 0; matched && !done && NextHit(pattern, current, from, h);
             from = pattern.After(h)) {
            const int p = h.column;
            if (hit >= 0 && row == start && !VisitsColumn(p, hit, direction, wrapped))
                continue;
            found = true;
            wait.Off();
            progress.Flush();
            ShowMatch(window, row, current, p, h.length);
            MutableSearch.HitRow = row;
            MutableSearch.HitColumn = static_cast<std::int16_t>(p);
            MutableSearch.HitCaretColumn = View.CaretColumn;
            search_detail::AskStep(IDD_FIND_STEP);
            SetCaretVisible(false);
            RepaintRow(window, row, false);
            done = Search.SearchAction == kActionDone;
            if (!done)
                wait.On();
        }
        if (done || wrapped)
            break;
        row = rows.Next(row, direction, start);
        progress.Show(Before(row, direction)); // the rows passed over were searched too
        if (row == start) {
            if (hit < 0)
                break;
            wrapped = true;
        }
    }
    wait.Off();
    progress.Flush();
    if (done)
        return;
    if (found)
        Tell("Search Complete", "Search", MB_ICONINFORMATION);
    else
        Tell(NotFoundText(text), "Search");
}

namespace {

// One Find and Replace from its start to its end.
struct ReplaceRun {
    const char *text;
    const char *replacement;
    const Pattern &pattern;
    int ask;
    bool anyFound = false;
    int made = 0;    // replacements made
    int skipped = 0; // replacements that would have made a row too long
    bool oneUndoStep = false;
    search_detail::WaitCursor wait;
    RowProgress progress;
};

// Handles the hit: shows it and asks unless everything is being replaced, then replaces it
// when so chosen. True when the row was rewritten; `from` is where the row's search goes on.
bool HandleReplaceMatch(WindowId window, RowIndex row, SearchRow &r, const Hit &hit, int &from,
                        ReplaceRun &run) {
    from = run.pattern.After(hit);
    run.anyFound = true;
    if (Search.SearchAction == kActionReplaceAll) {
        run.ask = 0;
    } else {
        run.progress.Flush();
        ShowMatch(window, row, r, hit.column, hit.length);
    }
    if (run.ask) {
        run.wait.Off();
        search_detail::AskStep(IDD_REPLACE_STEP);
        SetCaretVisible(false);
        if (Search.SearchAction == kActionDone)
            return false;
        run.wait.On();
        if (Search.SearchAction == kActionFindNext) {
            RepaintRow(window, row, false);
            return false;
        }
        if (Search.SearchAction == kActionReplaceAll)
            run.ask = 0;
    }
    if (Search.SearchAction == kActionReplaceAll && !run.oneUndoStep) {
        // Each replacement asked for is an undo step of its own; all that Replace All makes
        // are one, ended in FinishReplace.
        BeginUndoStep();
        run.oneUndoStep = true;
    }
    const bool replaced = ReplaceMatch(row, r, hit, run.pattern, run.replacement, from);
    if (replaced)
        ++run.made;
    else
        ++run.skipped;
    if (Search.SearchAction != kActionReplaceAll)
        RepaintRow(window, row, replaced);
    return replaced;
}

// Searches and replaces in one row; false when the user chose "Done".
bool ReplaceInRow(WindowId window, RowIndex row, SearchRow &r, ReplaceRun &run) {
    bool changed = false;
    Hit hit;
    for (int from = 0; Search.SearchAction != kActionDone && NextHit(run.pattern, r, from, hit);)
        changed = HandleReplaceMatch(window, row, r, hit, from, run) || changed;
    if (Search.SearchAction == kActionDone) {
        RepaintRow(window, row, false);
        return false;
    }
    if (changed && Search.SearchAction != kActionReplaceAll)
        RepaintRow(window, row, Search.SearchAction == kActionReplace);
    return true;
}

void FinishReplace(WindowId window, ReplaceRun &run) {
    if (run.oneUndoStep)
        EndUndoStep();
    run.wait.Off();
    run.progress.Flush();
    if (Search.SearchAction == kActionReplaceAll) {
        // Row 0 at the top, the caret where it was on the screen.
        RowIndex row = std::min<RowIndex>(View.CaretScreenRow, Store.LastRow);
        MoveCaretTo(row, row);
        PaintRows(window, 0, View.LastScreenRow, View.ScreenColumns, 0);
        PlaceCaret();
    }
    if (!run.anyFound)
        Tell(NotFoundText(run.text), "Search");
    else if (Search.SearchAction != kActionDone)
        Tell("Find and Replace Complete\n\n" + MadeText(run.made), "Find and Replace",
             MB_ICONINFORMATION);
    if (run.skipped > 0)
        Tell(SkippedText(run.skipped), "Find and Replace");
}

} // namespace

void FindReplace(WindowId window, const char *text, const char *replacement, int ask) {
    const FileTexts texts = InFile(text, replacement);
    if (!texts.problem.empty()) {
        Tell(texts.problem, "Find and Replace");
        return;
    }
    const Pattern pattern(texts.text.c_str(), Search.MatchCase, Search.WholeWord,
                          Search.RegularExpression, texts.utf8);
    if (!pattern.Error().empty()) {
        Tell(InvalidText(pattern), "Find and Replace");
        return;
    }
    ReplaceRun run{text, texts.replacement.c_str(), pattern, ask};
    const RowIndex start = View.CurrentRow;
    run.wait.On();
    SearchRow current;
    search_detail::RowSkipper rows(texts.text, Search.MatchCase, pattern);
    RowIndex row = start;
    bool last = false;
    do {
        run.progress.Show(row);
        // The row is taken before the next is looked for: that reads the store.
        const bool taken = TakeRow(ReadRowText(row), pattern, current);
        const RowIndex thisRow = row;
        row = rows.Next(row, 1, start);
        run.progress.Show(Before(row, 1));
        last = row == start; // every row once, the start row first
        if (taken && !ReplaceInRow(window, thisRow, current, run))
            break;
    } while (!last);
    FinishReplace(window, run);
}

} // namespace vantor
