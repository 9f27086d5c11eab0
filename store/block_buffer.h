// The block buffer: cut, copy and paste of rows (by their index entries, through the cut
// file) and of text within a row.
#pragma once

#include "base/owned_state.h"
#include "store/block_mark.h"
#include "store/line_store.h"

#include <string>

namespace vantor {

struct BlockMarks {
    BlockMark Start, End;
    bool IsSet() const { return Start.Row != -1; }
    void Clear() { Start.Clear(), End.Clear(); }
};

struct BlockBufferState {
    BlockMarks CutMarks, CopyMarks;
    char CutText[kLineBufferSize] = {};
    // The characters taken by the last Copy inside one row: a paste inserts them as they
    // were copied, also over the marked characters themselves.
    char CopyText[kLineBufferSize] = {};
};

namespace store_detail {
struct Owner;
}
template <> BlockBufferState OwnedState<BlockBufferState, store_detail::Owner>::state_;
// Read-only outside store: only its own sources write it (MutableBlockBuffer,
// store/store_internal.h).
inline constexpr const BlockBufferState &BlockBuffer =
    OwnedState<BlockBufferState, store_detail::Owner>::State;

void ResetBlockBufferState();
std::string CutFilePath();

// False when the cut file could not be written whole (the user was told).
bool CopyRowsToCutFile(RowIndex first, RowIndex n);
void PasteRowsFromCutFile(RowIndex atRow, RowIndex first, RowIndex last);
void CutTextInRow(RowIndex row);
// Takes the characters of CopyMarks from the row into CopyText; the row stays as it is.
void CopyTextInRow(RowIndex row);
void ClearCutMarks();
// What the last Cut or Copy took (its marks as the block was then), and a Copy that left
// nothing to paste.
void SetCutMarks(const BlockMarks &marks);
void SetCopyMarks(const BlockMarks &marks);
void DropCopyMarks();

// ---- text within a row (the view places it at the caret and takes it from the marks) ----
// Reads the row; false (after a beep) when it is too long to be edited as text.
bool ReadEditableRow(RowIndex row);
// Inserts text at character index of the row and writes it; false (after a beep) when the
// row is too long to be edited or would grow too long.
bool InsertTextInRow(RowIndex row, int index, const std::string &text);
// Removes the characters [start, start + n) of the row and writes it; *removed (may be null)
// gets them. False (after a beep) when the row is too long to be edited as text.
bool RemoveTextInRow(RowIndex row, int start, int n, std::string *removed);

} // namespace vantor
