// Helpers shared by the search's own files; nothing outside search/ includes this.
#pragma once

#include "platform/platform.h"
#include "search/search.h"
#include "view/view.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {
// The one friend of the folder's state: its sources write it as MutableSearch; every other
// folder reads it read-only as Search.
namespace search_detail {
struct Owner {
    static constexpr SearchState &Search = OwnedState<SearchState, Owner>::state_;
};
} // namespace search_detail
inline constexpr SearchState &MutableSearch = search_detail::Owner::Search;
} // namespace vantor

namespace vantor::search_detail {

// The wait cursor while rows are searched, off while the user is asked; never left on.
class WaitCursor {
  public:
    WaitCursor() = default;
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    ~WaitCursor() { Off(); }
    void On() {
        if (!on_)
            kept_ = BeginWaitCursor(), on_ = true;
    }
    void Off() {
        if (on_)
            EndWaitCursor(kept_), on_ = false;
    }

  private:
    bool on_ = false;
    CursorKind kept_ = CursorKind::IBeam;
};

// Runs a step dialog (Find 1400 or Replace 1200) and leaves the user's choice in
// SearchAction; a dialog closed without its buttons, or one that cannot be shown, ends the
// search as "Done" does.
void AskStep(int resourceId);

// A hit in a row: its first column and its length.
struct Hit {
    int column = -1;
    int length = 0;
};

// What the search looks for, made once per search from the text and the options: plain text
// (letters A to Z folded unless "Match case") or a regular expression, either one only as a
// whole word when so asked (no letter, digit or underscore on either side of the hit).
class Pattern {
  public:
    // utf8: the rows are UTF-8, so a hit starts and ends between characters, and a regular
    // expression reads characters (its "." one character, not one byte).
    Pattern(const char *text, bool matchCase, bool wholeWord, bool regularExpression,
            bool utf8 = false);
    ~Pattern();
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;

    // Empty when the pattern can be searched for; otherwise why not.
    const std::string &Error() const { return error_; }
    bool Regular() const { return code_ != nullptr; }
    // The first hit at `from` or to its right; a regular expression sees the whole row (for
    // ^, lookbehind) and never takes an empty hit.
    bool Next(const char *row, int length, int from, Hit &hit) const;
    // Where the search of the row goes on after the hit: plain text at the next column, as a
    // later hit may overlap it; a regular expression after its end.
    int After(const Hit &hit) const { return Regular() ? hit.column + hit.length : hit.column + 1; }
    // The text that replaces the hit Next found last, written to out; for a regular expression
    // $n and ${n} (or ${name}) stand for the group's text and $$ for $. -1 when longer than
    // `capacity`.
    int Expand(const char *row, const char *replacement, char *out, int capacity) const;

  private:
    bool Plain(const char *row, int length, int column) const;
    bool Between(const char *row, int length, int column, int hitLength) const;
    std::string text_;
    bool matchCase_, wholeWord_, utf8_;
    pcre2_code *code_ = nullptr;
    pcre2_match_data *match_ = nullptr;
    std::string error_;
};

bool HoldsNonAscii(const char *text);
bool IsUtf8(const char *text);
// The dialog's UTF-8 text in the file's encoding: as typed for UTF-8, each character as its
// byte for Latin-1; false when a character has none (missing: the first such, as typed).
bool InFileEncoding(const std::string &typed, bool utf8, std::string &out, std::string &missing);
// How much of the length bytes of UTF-8 text hold whole characters (a last one cut goes).
size_t WholeCharacters(const char *text, size_t length);

// Reads every row as a row, as the search did before it read unchanged segments in blocks
// (tests compare the two).
extern bool RowsOneByOne;
// The bytes read at a time (tests make it small, to cut rows at its ends).
extern size_t BlockBytes;
// The rows the skipper let the search pass over without reading them, since the process began.
extern std::int64_t RowsPassedOver;

// Which rows may hold a hit: for plain text those where the text (letters A to Z folded
// unless matchCase) stands in the row's bytes, for a regular expression those whose text it
// matches. The rows of a segment unchanged since loading are searched in the loaded file's
// bytes, a block at a time; any other row (changed, held, the pending row) may hold one.
class RowSkipper {
  public:
    RowSkipper(const std::string &text, bool matchCase, const Pattern &pattern);
    // The row after `row` in the direction (1 down, 0 up, wrapping at either end) that may hold
    // a hit, or `stop` when none comes before it.
    RowIndex Next(RowIndex row, int direction, RowIndex stop);

  private:
    void Load(RowIndex row);
    RowIndex ScanBlock(const char *p, const char *end, RowIndex row, bool more);
    RowIndex ScanRows(const char *p, const char *end, RowIndex row);
    const char *FindText(const char *p, const char *end) const;
    bool Holds(const char *p) const;
    // Takes the row as a candidate; true when the stretch holds too many for the blocks to pay.
    bool Take(RowIndex row);
    bool active_;
    const Pattern &pattern_;
    std::string masks_, values_; // a byte matches where (byte & mask) == value
    int first_probe_ = 0, second_probe_ = 0;
    RowIndex first_ = 0, last_ = -1; // the rows of the segment loaded
    bool unchanged_ = false;
    std::vector<RowIndex> candidates_; // its rows where the text stands, ascending
    bool dense_ = false;
    // Stretches still to be read row by row after a dense one, and how many the next dense
    // one sets.
    int rest_ = 0, backoff_ = 1;
    std::vector<char> block_;
};

} // namespace vantor::search_detail
