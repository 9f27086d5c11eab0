// Find, and find and replace: plain text or a regular expression searched row by row through
// the line store (the rows of unchanged segments first in blocks of the loaded file, so that
// only rows that may hold a hit are read), letters A to Z matched without regard to case
// unless "Match case" is on. The texts come from the dialogs as UTF-8 and are matched as bytes
// of the file's encoding.
// Layer: uses view/ (and what it links).
#pragma once

#include "base/owned_state.h"
#include "platform/platform.h"
#include "store/line_store.h"

#include <cstdint>

namespace vantor {

constexpr int kSearchTextSize = 256; // 255 characters and the terminator

// What the step dialogs ask for.
enum : std::int16_t {
    kActionNone = 0,
    kActionFindNext = 1,
    kActionReplace = 2,
    kActionReplaceAll = 3,
    kActionDone = 4,
};

struct SearchState {
    // Kept for the whole run and shared by both dialogs.
    char SearchText[kSearchTextSize] = {};
    char ReplacementText[kSearchTextSize] = {};
    std::int16_t Direction = 1; // 1 down, 0 up (Find only)
    // The options of both dialogs: letters A to Z folded unless MatchCase; a hit only as a whole
    // word; the text a regular expression (its replacement may name groups, $1).
    std::int16_t MatchCase = 0;
    std::int16_t WholeWord = 0;
    std::int16_t RegularExpression = 0;
    // Set by a dialog when a search is to run; for Find and Replace 1 asks at each match
    // ("Find Next") and 0 replaces without asking ("Replace All").
    std::int16_t GoFlag = 0;
    std::int16_t SearchAction = kActionNone;
    // Whether the Find and the Find and Replace dialogs have been opened before.
    bool FindOpened = false;
    bool ReplaceOpened = false;
    // The hit Find showed last: its row, text column and the caret's column on it; Find opened
    // again with the caret still there goes on to the next hit.
    std::int32_t HitRow = -1;
    std::int16_t HitColumn = -1, HitCaretColumn = -1;
};

namespace search_detail {
struct Owner;
}
template <> SearchState OwnedState<SearchState, search_detail::Owner>::state_;
// Read-only outside search: only its own sources write it (MutableSearch,
// search/search_internal.h).
inline constexpr const SearchState &Search = OwnedState<SearchState, search_detail::Owner>::State;

void ResetSearchState();

// The commands of the Edit menu: the dialog, then the search.
void CommandFind(WindowId window);
void CommandReplace(WindowId window);

// The options come from Search (MatchCase, WholeWord, RegularExpression).
// Searches every row once from CurrentRow in the direction (1 down, 0 up), showing each
// match with the Find step dialog.
void FindText(WindowId window, const char *text, int direction);
// Searches every row once from CurrentRow downward, replacing matches: at each one the
// Replace step dialog asks when `ask`, otherwise every match is replaced.
void FindReplace(WindowId window, const char *text, const char *replacement, int ask);

// Whether `text` matches the row at `column`, letters A to Z folded.
bool MatchesAt(const char *row, int rowLength, int column, const char *text, int textLength);

} // namespace vantor
