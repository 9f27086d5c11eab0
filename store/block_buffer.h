// The block buffer: cut, copy and paste of rows (by their index entries, through the cut
// file) and of text within a row.
#pragma once

#include "store/line_store.h"
#include "view/view.h"

namespace vantor {

struct BlockMarks {
    BlockMark Start, End;
    bool IsSet() const { return Start.Row != -1; }
    void Clear() { Start.Clear(), End.Clear(); }
};

struct BlockBufferState {
    BlockMarks CutMarks, CopyMarks;
    char CutText[kLineBufferSize] = {};
};

extern BlockBufferState BlockBuffer;

void ResetBlockBufferState();
std::string CutFilePath();

void CopyRowsToCutFile(RowIndex first, RowIndex n);
void PasteRowsFromCutFile(RowIndex atRow, RowIndex first, RowIndex last);
void CutTextInRow(RowIndex row);
// Return false (after a beep) when the row would grow too long.
bool PasteCutText(RowIndex row);
bool PasteCopiedText(RowIndex row);
void DeleteTextInRow(RowIndex row);
void ClearCutMarks();
// Also ends the marking of a block and shows the caret.
void ClearCopyMarks();

} // namespace vantor
