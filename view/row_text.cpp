// Paste and delete of text within a row, at the caret and from the marks of the view.
#include "store/block_buffer.h"
#include "view/view.h"

#include <algorithm>
#include <string>

namespace vantor {

namespace {

// The caret's character index is found in the row pasted into (the NC layout of its text).
bool InsertAtCaret(RowIndex row, const std::string& taken) {
    if (!ReadEditableRow(row))
        return false;
    int index = View.CaretColumn;
    if (View.NcMode) {
        BuildNcColumnMap();
        index = NcIndexAtCaret();
    }
    return InsertTextInRow(row, index, taken);
}

} // namespace

bool PasteCutText(RowIndex row) { return InsertAtCaret(row, BlockBuffer.CutText); }

bool PasteCopiedText(RowIndex row) {
    const BlockMarks& m = BlockBuffer.CopyMarks;
    // The marks hold character positions with an exclusive end (Copy turned NC-layout
    // columns into them), so the count is the same with NC Mode on or off.
    int count = m.End.Column - m.Start.Column;
    ReadRow(m.Start.Row);
    int length = LineLength();
    int start = std::clamp<int>(m.Start.Column, 0, length);
    count = std::clamp(count, 0, length - start);
    std::string taken(Store.LineBuffer + start, static_cast<size_t>(count));
    return InsertAtCaret(row, taken);
}

void DeleteTextInRow(RowIndex row) {
    if (!ReadEditableRow(row))
        return;
    RemoveFromLine(View.BlockStart.Column, View.BlockEnd.Column - View.BlockStart.Column);
    WriteRow(row);
    Store.Modified = 1;
}

void ClearCopyMarks() {
    BlockBuffer.CopyMarks.Clear();
    View.BlockMarking = 0;
    SetCaretVisible(true);
}

} // namespace vantor
