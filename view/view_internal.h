// Helpers shared by the view's own files; nothing outside view/ includes this.
#pragma once

#include "view/view.h"

#include <cstdint>

namespace vantor {
// The one friend of the folder's state: its sources write it as MutableView; every other folder
// reads it read-only as View.
namespace view_detail {
struct Owner {
    static constexpr ViewState &View = OwnedState<ViewState, Owner>::state_;
};
} // namespace view_detail
inline constexpr ViewState &MutableView = view_detail::Owner::View;
} // namespace vantor

namespace vantor::view_detail {

// Highest caret column: every character of a 255-character row can be reached.
constexpr int kLastTextColumn = 255;

inline std::int16_t S16(long v) { return static_cast<std::int16_t>(v); }

// The file row shown on screen row 0.
inline RowIndex TopRow() { return View.CurrentRow - View.CaretScreenRow; }

int LastCaretColumn();
int TextLength(const char *text);

// Loads the edit buffer (View.LineBuffer) with the row as the store holds it; the row read,
// its text in the edit buffer.
RowText LoadLineBuffer(RowIndex row);
// The text in the edit buffer.
std::string_view LineText();

// Writes the pending row back; a row typed on the final row gets a new empty final row after
// it, so the file always ends with the empty row.
void CommitPendingRow();

// Repaints from a file row down to the bottom of the view (clamped to the rows shown).
void PaintFromRow(WindowId window, RowIndex row);
// Whether the row is only address words of one capital and a literal number each ("N10 G01
// X-1.5"), set apart by blanks, in a dialect where the reader reads every such word as one
// address word: its colours need no reading.
bool PlainWordRow(std::string_view row, Dialect dialect);
// Repaints one file row where it is shown (nothing when it is off screen).
void PaintOneRow(WindowId window, RowIndex row);

// Ends block marking: caret shown, the whole view repainted, the marks cleared.
void EndMarking(WindowId window);
// Drops the marks a scroll left behind (kept, but no longer shown): once the user clicks,
// types or moves elsewhere, Delete and Backspace act at the caret, never on unseen rows.
void DropHiddenMarks();

// Sideways scrolling: shifts the first shown column so that the caret column is on screen;
// repaints when it moved. True when it repainted.
bool KeepCaretInView(WindowId window);

// Mark screen rows follow the view when it scrolls; they stay at least 0 so that a set row
// mark always has a screen row.
void SyncMarkScreenRows();

// Sets the scroll bars' positions from the view.
void ShowScrollPos();
// After a line scroll onto a page boundary the bar shows the page of the top row.
void ShowTopRowPage();

// Edit position: the caret column, or in NC mode the stored index under the caret.
int EditPosition();

// The record of what a screen row shows, grown as needed; and what it should show for a
// file row with the block as it is.
ShownRow &ShownAt(int screenRow);
ShownRow ExpectedShownRow(const MarkedBlock &block, RowIndex row);

// ---- characters of a row (row_text.cpp) --------------------------------------------------
// The encoding the rows are shown in: the file's (the NC layout keeps each character whole and
// counts its cells).
inline TextEncoding ShownEncoding() { return View.Encoding; }
// The screen column of byte `index` of a row's text, and the first character at or after a
// screen column (past the text, one byte per column).
int ShownColumnOfIndex(std::string_view text, int index);
int IndexOfShownColumn(std::string_view text, int column);
// A column of a row moved to the start of the character there (or the next one).
int SnapColumn(RowIndex row, int column);
// The row's text as the view has it: the edit buffer for the pending row.
std::string_view RowTextOf(RowIndex row);
// A layout column of the edit buffer's row (NcColumnMap built) that falls inside a UTF-8
// character's cells moves on in the direction of `step` to the edge of that character.
int SkipInsideCharacter(int column, int step);
// The first byte of the character that holds byte `index` of the text (the file's
// encoding).
int CharacterStartOf(std::string_view text, int index);

// Pixel column of a text column, taking sideways scrolling into account.
inline int ColumnToX(int column) { return (column - View.HScrollColumn) * View.CellWidth; }

} // namespace vantor::view_detail
