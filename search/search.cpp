// The search passes: every row once from the caret's row, candidates where the first character
// of the search text stands, each match shown and handled through the step dialogs.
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

// The row being searched, kept apart from the store's text, which showing a match reads over.
struct SearchRow {
    char text[kLineBufferSize];
    int length = 0;
    bool overlong = false; // the store shows only its start; it is never rewritten
    int candidates[255];   // columns; -1 once a replacement has covered it
    int count = 0;
};

// Whether the text occurs anywhere in the row. The first character's spellings are found
// with memchr, so the many rows that hold no match cost no more than that.
bool RowHoldsText(std::string_view rowText, const char *text, int textLength) {
    const char *row = rowText.data();
    const int scanned = static_cast<int>(rowText.size());
    if (scanned < textLength)
        return false;
    const char upper = Fold(text[0]);
    const char lower = upper >= 'A' && upper <= 'Z' ? static_cast<char>(upper + 32) : upper;
    const char *end = row + scanned - textLength + 1; // the last column a match can start at
    for (char first : {upper, lower}) {
        for (const char *p = row; p < end; ++p) {
            p = static_cast<const char *>(std::memchr(p, first, static_cast<size_t>(end - p)));
            if (!p)
                break;
            if (MatchesAt(row, scanned, static_cast<int>(p - row), text, textLength))
                return true;
        }
        if (lower == upper)
            break;
    }
    return false;
}

// Takes the row read when it holds a match, with the columns of the search text's first
// character; false for any other row. The row is copied because showing a match reads other
// rows.
bool TakeRow(const RowText &read, const char *text, int textLength, SearchRow &r) {
    if (textLength == 0 || !RowHoldsText(read.Text, text, textLength))
        return false; // an empty search text never matches
    r.length = static_cast<int>(read.Text.size());
    std::memcpy(r.text, read.Text.data(), static_cast<size_t>(r.length));
    r.text[r.length] = '\0';
    r.overlong = read.Overlong;
    r.count = FindCharPositions(read.Text, text[0], MutableSearch.Candidates);
    for (int i = 0; i < r.count; ++i)
        r.candidates[i] = Search.Candidates[i];
    return true;
}

bool Matches(const SearchRow &r, int column, const char *text, int textLength) {
    return MatchesAt(r.text, r.length, column, text, textLength);
}

RowIndex NextRow(RowIndex row, int direction) {
    if (direction)
        return row >= Store.LastRow ? 0 : row + 1;
    return row <= 0 ? Store.LastRow : row - 1;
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

void ShowMatch(WindowId window, RowIndex row, const SearchRow &r, int column, int textLength) {
    ShowFoundText(window, row, column, ShownLength(r, column, textLength));
}

// Replaces the match at candidate i of the row and stores the row; the later candidates
// follow the text they stood on. False when the row cannot take the replacement.
bool ReplaceMatch(RowIndex row, SearchRow &r, int i, const char *replacement, int searchLength,
                  int replacementLength) {
    const int p = r.candidates[i];
    const int newLength = r.length - searchLength + replacementLength;
    if (r.overlong || newLength > kMaxRowLength)
        return false;
    char rebuilt[kLineBufferSize];
    std::memcpy(rebuilt, r.text, static_cast<size_t>(p));
    std::memcpy(rebuilt + p, replacement, static_cast<size_t>(replacementLength));
    std::memcpy(rebuilt + p + replacementLength, r.text + p + searchLength,
                static_cast<size_t>(r.length - p - searchLength));
    rebuilt[newLength] = '\0';
    std::memcpy(r.text, rebuilt, static_cast<size_t>(newLength) + 1);
    r.length = newLength;
    WriteRowText(row, std::string_view(r.text, static_cast<size_t>(r.length)));
    MarkModified();
    // Text brought in by the replacement is not searched again.
    const int delta = replacementLength - searchLength;
    for (int j = i + 1; j < r.count; ++j)
        r.candidates[j] = r.candidates[j] < p + searchLength ? -1 : r.candidates[j] + delta;
    return true;
}

std::string NotFoundText(const char *text) { return std::string(text) + " not found."; }

// An end reached carries the information icon; what went wrong keeps the warning.
void Tell(const std::string &text, const char *caption, unsigned icon = MB_ICONEXCLAMATION) {
    Plat().MessageBox(text, caption, MB_OK | icon);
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
    const int length = static_cast<int>(std::strlen(text));
    const RowIndex start = View.CurrentRow;
    search_detail::WaitCursor wait;
    wait.On();
    RowProgress progress;
    SearchRow current;
    bool found = false, done = false;
    RowIndex row = start;
    do {
        const RowText read = ReadRowText(row);
        progress.Show(row);
        const bool matched = TakeRow(read, text, length, current);
        for (int i = 0; matched && i < current.count && !done; ++i) {
            const int p = current.candidates[i];
            if (!Matches(current, p, text, length))
                continue;
            found = true;
            wait.Off();
            progress.Flush();
            ShowMatch(window, row, current, p, length);
            search_detail::AskStep(IDD_FIND_STEP);
            SetCaretVisible(false);
            RepaintRow(window, row, false);
            done = Search.SearchAction == kActionDone;
            if (!done)
                wait.On();
        }
        row = NextRow(row, direction);
    } while (!done && row != start);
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
    int searchLength, replacementLength;
    int ask;
    bool anyFound = false;
    int skipped = 0; // replacements that would have made a row too long
    bool oneUndoStep = false;
    search_detail::WaitCursor wait;
    RowProgress progress;
};

// Handles the match at candidate i of the row: shows it and asks unless everything is being
// replaced, then replaces it when so chosen. True when the row was rewritten.
bool HandleReplaceMatch(WindowId window, RowIndex row, SearchRow &r, int i, ReplaceRun &run) {
    run.anyFound = true;
    if (Search.SearchAction == kActionReplaceAll) {
        run.ask = 0;
    } else {
        run.progress.Flush();
        ShowMatch(window, row, r, r.candidates[i], run.searchLength);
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
    const bool replaced =
        ReplaceMatch(row, r, i, run.replacement, run.searchLength, run.replacementLength);
    if (!replaced)
        ++run.skipped;
    if (Search.SearchAction != kActionReplaceAll)
        RepaintRow(window, row, replaced);
    return replaced;
}

// Searches and replaces in one row; false when the user chose "Done".
bool ReplaceInRow(WindowId window, RowIndex row, SearchRow &r, ReplaceRun &run) {
    bool changed = false;
    for (int i = 0; i < r.count && Search.SearchAction != kActionDone; ++i)
        if (Matches(r, r.candidates[i], run.text, run.searchLength))
            changed = HandleReplaceMatch(window, row, r, i, run) || changed;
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
        Tell("Find and Replace Complete", "Find and Replace", MB_ICONINFORMATION);
    if (run.skipped > 0)
        Tell(SkippedText(run.skipped), "Find and Replace");
}

} // namespace

void FindReplace(WindowId window, const char *text, const char *replacement, int ask) {
    ReplaceRun run{text, replacement, static_cast<int>(std::strlen(text)),
                   static_cast<int>(std::strlen(replacement)), ask};
    const RowIndex start = View.CurrentRow;
    run.wait.On();
    SearchRow current;
    RowIndex row = start;
    bool last = false;
    do {
        run.progress.Show(row);
        const RowText read = ReadRowText(row);
        const RowIndex thisRow = row;
        row = NextRow(row, 1);
        last = row == start; // every row once, the start row first
        if (TakeRow(read, text, run.searchLength, current) &&
            !ReplaceInRow(window, thisRow, current, run))
            break;
    } while (!last);
    FinishReplace(window, run);
}

} // namespace vantor
