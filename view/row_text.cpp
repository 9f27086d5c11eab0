// Paste and delete of text within a row, at the caret and from the marks of the view.
#include "store/block_buffer.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>
#include <string>

namespace vantor {

using namespace view_detail;

namespace {

// The caret's character index is found in the row pasted into (the NC layout of its text).
bool InsertAtCaret(RowIndex row, const std::string &taken) {
    if (!ReadEditableRow(row))
        return false;
    int index = IndexOfShownColumn(RowTextOf(row), View.CaretColumn);
    if (View.NcMode) {
        LoadLineBuffer(row);
        BuildNcColumnMap();
        index = CharacterStartOf(LineText(), NcIndexAtCaret());
    }
    int end = std::min(index, static_cast<int>(ReadRowText(row).Text.size())) +
              static_cast<int>(taken.size());
    if (!InsertTextInRow(row, index, taken))
        return false;
    // Text pasted onto the final row gets a new empty final row after it, as typed text does.
    if (row == Store.LastRow)
        EnsureFinalRow(false);
    // The caret goes to the end of the pasted text.
    MoveCaretToColumn(ShownColumnOf(row, end));
    return true;
}

} // namespace

bool PasteCutText(RowIndex row) { return InsertAtCaret(row, BlockBuffer.CutText); }

bool PasteCopiedText(RowIndex row) { return InsertAtCaret(row, BlockBuffer.CopyText); }

void DeleteTextInRow(RowIndex row) {
    MarkedBlock block = CurrentBlockInText();
    RemoveTextInRow(row, block.FromColumn, block.ToColumn - block.FromColumn, nullptr);
}

int ShownColumnOf(RowIndex row, int index) {
    if (!View.NcMode)
        return ShownColumnOfIndex(RowTextOf(row), index);
    if (Store.PendingRow != row)
        LoadLineBuffer(row);
    BuildNcColumnMap();
    int length = TextLength(View.LineBuffer);
    if (index < std::min(length, 255))
        return View.NcColumnMap[index];
    return NcLayoutLength(View.LineBuffer);
}

void OfferTextToDesktop(std::string_view bytes) {
    MutableView.OfferedText =
        View.Encoding == TextEncoding::Utf8 ? std::string(bytes) : Latin1ToUtf8(bytes);
    Plat().SetClipboardText(View.OfferedText);
}

bool PasteDesktopText(RowIndex row) {
    std::string text = Plat().ClipboardText();
    // The editor's own text: the block buffer holds it (unless a load emptied the buffer).
    if (text.empty() || (text == View.OfferedText &&
                         (BlockBuffer.CopyMarks.IsSet() || BlockBuffer.CutMarks.IsSet())))
        return false;
    // Paste goes into one row: of several lines, the first (without its line end).
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const bool several = text.find_first_not_of("\r\n", end) != std::string::npos;
    text.erase(end);
    std::string bytes;
    if ((several && text.empty()) || text.find('\0') != std::string::npos ||
        (View.Encoding == TextEncoding::Latin1 ? !Utf8ToLatin1(text, &bytes)
                                               : (bytes = text, false))) {
        Plat().Beep(BEEP_EXCLAMATION);
        return true;
    }
    InsertAtCaret(row, bytes);
    return true;
}

namespace view_detail {

int ShownColumnOfIndex(std::string_view text, int index) {
    TextEncoding encoding = ShownEncoding();
    if (encoding == TextEncoding::Latin1 || IsAscii(text))
        return index;
    return ColumnOfIndex(text, static_cast<size_t>(std::max(0, index)), encoding);
}

int IndexOfShownColumn(std::string_view text, int column) {
    TextEncoding encoding = ShownEncoding();
    if (encoding == TextEncoding::Latin1 || IsAscii(text))
        return column;
    return static_cast<int>(IndexOfColumn(text, column, encoding));
}

int SnapColumn(RowIndex row, int column) {
    if (View.Encoding == TextEncoding::Latin1 || row < 0 || row > Store.LastRow)
        return column;
    if (View.NcMode) {
        // The edit buffer is loaded only when it holds no other row's typed text.
        if (Store.PendingRow != -1 && Store.PendingRow != row)
            return column;
        if (Store.PendingRow != row)
            LoadLineBuffer(row);
        if (IsAscii(LineText()))
            return column;
        BuildNcColumnMap();
        return SkipInsideCharacter(column, 1);
    }
    std::string_view text = RowTextOf(row);
    return ShownColumnOfIndex(text, IndexOfShownColumn(text, column));
}

int SkipInsideCharacter(int column, int step) {
    if (View.Encoding == TextEncoding::Latin1)
        return column;
    std::string_view text = LineText();
    const size_t length = std::min<size_t>(text.size(), 255);
    for (size_t i = 0; i < length;) {
        size_t size;
        const int cells = CharCells(text, i, &size, TextEncoding::Utf8);
        const int start = View.NcColumnMap[i];
        if (start >= column)
            return column;
        if (column < start + cells)
            return step > 0 ? start + cells : start;
        i += size;
    }
    return column;
}

int CharacterStartOf(std::string_view text, int index) {
    if (View.Encoding == TextEncoding::Latin1)
        return index;
    int start = index;
    while (start > 0 && start < static_cast<int>(text.size()) && index - start < 3 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

std::string_view RowTextOf(RowIndex row) {
    return row == Store.PendingRow ? LineText() : ReadRowText(row).Text;
}

} // namespace view_detail

void ClearCopyMarks() {
    DropCopyMarks();
    MutableView.BlockMarking = 0;
    SetCaretVisible(true);
}

} // namespace vantor
