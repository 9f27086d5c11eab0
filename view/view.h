// The text view: the character-cell grid, painting, caret, block marks, scrolling, mouse,
// keyboard editing and the move-to dialogs. Layer: uses nc/, colors/, store/, platform/ and
// resources/; messages for the main window go through SendToMain (platform/platform.h).
#pragma once

#include "base/owned_state.h"
#include "base/utf8.h"
#include "nc/nc_grammar.h"
#include "ncreader/dialect.h"
#include "platform/platform.h"
#include "store/block_mark.h"
#include "store/line_store.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor {

// What one screen row was last painted with: the file row (kBlankScreenRow past the end of
// the file, kUnknownScreenRow before anything was painted there), the marked columns
// [MarkFrom, MarkTo) and the first text column shown.
constexpr RowIndex kBlankScreenRow = -2;
constexpr RowIndex kUnknownScreenRow = -3;
constexpr std::int16_t kWholeRowMarked = 32767;

struct ShownRow {
    RowIndex Row = kUnknownScreenRow;
    std::int16_t MarkFrom = 0, MarkTo = 0;
    int FirstColumn = 0;
    bool operator==(const ShownRow &) const = default;
};

struct ViewState {
    int CellWidth = 8;
    int CellHeight = 16;
    int ClientWidth = 0, ClientHeight = 0;
    std::int16_t ScreenColumns = 1;
    std::int16_t LastScreenRow = 1;
    int WindowTopCells = 0, WindowBottomCells = 0; // window edges on screen / CellHeight

    RowIndex CurrentRow = 0;
    // The edit buffer of the caret row: loaded from the store before an edit, typed into,
    // and written back by the pending-row rule (Store.PendingRow, PendingText).
    char LineBuffer[kLineBufferSize] = {};
    std::int16_t CaretScreenRow = 0;
    std::int16_t CaretColumn = 0;
    int HScrollColumn = 0; // first text column shown (sideways scrolling)

    BlockMark BlockStart, BlockEnd;
    std::int16_t BlockMarking = 0;
    // The screen rows as last painted; a change of the marks repaints the rows it touches.
    std::vector<ShownRow> ShownRows;

    std::int16_t ColorsEnabled = 1;
    std::int16_t ColorChanges = 0;
    std::int16_t NcMode = 0;
    // How the rows are read for colouring, the NC layout and the utilities: the open file's.
    vantor::Dialect Dialect = kDefaultDialect;
    std::int16_t OverwriteMode = 0;
    // The text the editor put on the desktop's clipboard last (UTF-8): another text there was
    // put by another program, and Paste takes it.
    std::string OfferedText;
    // How the rows' bytes are read as characters: chosen at each load (UTF-8 when the file's
    // bytes are valid UTF-8), changed by the user.
    TextEncoding Encoding = TextEncoding::Utf8;

    std::int32_t ScrollPos = 0;
    std::int32_t ScrollMax = 0;
    float ScrollScale = 1.0f;
    RowIndex LastPageUpTop = 0;

    std::uint16_t NcColumnMap[255] = {};
    std::int16_t CaretShown = 0;
    RowIndex LastEditRow = -1;
    std::int16_t CommentTyping = 0;

    int PrevMouseScreenRow = 0;
    bool MovedSinceOpen = false;
    int WaitCursorCount = 0;
};

namespace view_detail {
struct Owner;
}
template <> ViewState OwnedState<ViewState, view_detail::Owner>::state_;
// Read-only outside view/: only the view's own sources write it (MutableView in
// view/view_internal.h, a header no other folder sees); the others call its functions.
inline constexpr const ViewState &View = OwnedState<ViewState, view_detail::Owner>::State;

void ResetViewState();

// ---- what the layers above set in the view (view_state.cpp; nothing is repainted) -------
// The window's client area: its size in pixels and its top and bottom edge on screen.
void SetViewSize(int width, int height, int screenTop, int screenBottom);
// The size of one character cell of the font.
void SetCellSize(int width, int height);
// The caret goes to `row`, shown on screen row `screenRow`; MoveCaretToColumn: to a column of
// its row.
void MoveCaretTo(RowIndex row, int screenRow);
void MoveCaretToColumn(int column);
// The marking of a block ends where it is; the marks stay.
void StopBlockMarking();
// Enable Colors (the NC letters) and Color Changes (the changed rows).
void SetColoring(bool enableColors, bool colorChanges);
void SetNcMode(bool on);
void SetDialect(Dialect dialect);
void SetTextEncoding(TextEncoding encoding);

// ---- painting -------------------------------------------------------------------------
void PaintRows(WindowId window, RowIndex firstRow, int lastScreenRow, int columns,
               int firstScreenRow);
void PaintBlockChange(WindowId window, RowIndex firstRow, int lastScreenRow, int columns,
                      int firstScreenRow);
void PaintRowColored(WindowId window, int y, RowIndex row);
// Colours the NC words of the text shown on a screen row.
void PaintNcWords(WindowId window, int screenRow, std::string_view shownText);
int ScrollRowIntoView(WindowId window, RowIndex row);
void ShowFoundText(WindowId window, RowIndex row, int column, int length);
void RepaintRow(WindowId window, RowIndex row, bool asChanged);
void ClearView(WindowId window);
// The full repaint: PaintRows(window, CurrentRow - CaretScreenRow, LastScreenRow, ScreenColumns,
// 0).
void RepaintView(WindowId window);

// ---- NC layout ------------------------------------------------------------------------
// The NC layout of the edit buffer's characters: View.NcColumnMap (each byte's cell column,
// that of the character it belongs to).
void BuildNcColumnMap();
// The NC layout of text into out (NUL-terminated); its length in bytes (at most 255). Its
// length in cells: NcLayoutLength.
int NcLayoutText(std::string_view text, char (&out)[kLineBufferSize]);
int NcLayoutLength(const char *text);
// The column of the character at `index` in the NC layout of the whole text (the layout's
// length past its end): a prefix alone may read otherwise than the row.
int NcLayoutColumn(std::string_view text, int index);
int NcIndexAtCaret();
int NcIndexOfColumn(int column);

// ---- caret, block, cursor, scroll bar -------------------------------------------------
// The caret's row and column and the overwrite indicator on the status line.
void ShowCaretPosition();
void SetCaretVisible(bool on);
void PlaceCaret();
void StartBlockAtCaret();
void ClearBlock();
void SwapBlockEnds();
CursorKind BeginWaitCursor();
void EndWaitCursor(CursorKind previous);
void UpdateScrollRange();
void ResetScrollBar(WindowId window);
// The scroll bar position that shows the view's rows; files over 30000 pages map the capped
// range linearly onto the top rows, so the bottom of the bar shows the last page.
std::int32_t CurrentScrollPos();
// The top row for a thumb position (the inverse of CurrentScrollPos).
RowIndex TopRowForScrollPos(std::int32_t pos);

// ---- input ----------------------------------------------------------------------------
void OnChar(WindowId window, int character, LPARAM lParam);
void OnKeyDown(WindowId window, int virtualKey);
// Page Up, Page Down, End, Home and the four arrows.
inline bool IsMovementKey(int key) { return key >= VK_PRIOR && key <= VK_DOWN; }
void OnMouseDown(WindowId window, WPARAM keys, LPARAM lParam);
void OnMouseMove(WindowId window, WPARAM keys, LPARAM lParam);
void OnMouseUp(WindowId window, WPARAM keys, LPARAM lParam);
void AutoScrollTick(WindowId window, int unused, LPARAM screenPos);
void OnVScroll(WindowId window, WPARAM wParam, LPARAM lParam);
void OnHScroll(WindowId window, WPARAM wParam, LPARAM lParam);
// Puts caret, scroll and mouse state back as after opening a file; the file's encoding is
// the one its load found.
void ResetCaretForNewFile();

// ---- the marked block ----------------------------------------------------------------
enum class BlockKind { None, Rows, InRow };

// The marked block as the screen shows it and as every command takes it (Cut, Copy, Delete,
// the NC utilities, printing): whole rows in file order, or a run of characters inside one
// row, whichever way round the marks were made.
struct MarkedBlock {
    BlockKind Kind = BlockKind::None;
    BlockMark Start, End;                 // Rows: the upper and the lower mark
    RowIndex FirstRow = -1, LastRow = -1; // Rows: both included; InRow: the row
    // InRow: the marked columns [FromColumn, ToColumn) as shown (NC layout columns in NC
    // Mode), or as character positions of the row after InText().
    int FromColumn = 0, ToColumn = 0;
    bool HasRow(RowIndex row) const {
        return Kind != BlockKind::None && FirstRow <= row && row <= LastRow;
    }
};

MarkedBlock CurrentBlock();
// The block with in-row columns turned into character positions of the stored row (NC Mode);
// reads the block's row, then the current row again.
MarkedBlock CurrentBlockInText();
// Whether any row of the block is on screen: only then do the editing commands act on it.
bool BlockOnScreen(const MarkedBlock &block);
// The columns of a row that the block marks as the screen shows them: [from, to), the whole
// row as [0, kWholeRowMarked), nothing as [0, 0).
void MarkedColumns(const MarkedBlock &block, RowIndex row, std::int16_t *from, std::int16_t *to);
// One past the last row that can hold text: the final row counts once it has text.
RowIndex TextRowsEnd();
// The rows an NC utility works on: the marked rows, or every row with text.
RowRange UtilityRowRange();
// After each message: the caret's row on screen, the marks shown as they are, the caret at
// its cell.
void SettleView(WindowId window);
// Keeps the caret's row on screen after the view got fewer rows (a smaller window).
void FitCaretToView(WindowId window);
// ---- text within a row and the block buffer --------------------------------------------
// Return false (after a beep) when the row would grow too long.
bool PasteCutText(RowIndex row);
bool PasteCopiedText(RowIndex row);
// Removes the block's characters (character positions in NC Mode too) from the row.
void DeleteTextInRow(RowIndex row);
// The screen column of a row's character: the index itself, or its NC layout column; past
// the text, the end of the text as shown.
int ShownColumnOf(RowIndex row, int index);
// Also ends the marking of a block and shows the caret.
void ClearCopyMarks();
// ---- the desktop's clipboard ------------------------------------------------------------
// Puts characters of a row (bytes in the file's encoding) on the desktop's clipboard as UTF-8.
void OfferTextToDesktop(std::string_view bytes);
// Pastes at the caret a text another program put on the desktop's clipboard, in the file's
// encoding. False when the clipboard holds nothing new (the block buffer is pasted then);
// true when it was handled: pasted, or refused with a beep (a text of several lines, a
// character a Latin-1 file cannot hold, a row that would grow too long).
bool PasteDesktopText(RowIndex row);
// ---- move to row or line number -------------------------------------------------------
void RunRowGotoDialog();
void RunLineGotoDialog();
RowIndex FindLineNumber(std::int32_t value);

} // namespace vantor
