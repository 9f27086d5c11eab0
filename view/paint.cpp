// Painting of the character-cell grid: rows from the line store, colour classes, the marked
// block, and the NC layout that spreads the words of a block into columns.
#include "colors/color_table.h"
#include "nc/nc_grammar.h"
#include "ncreader/nc_reader.h"
#include "platform/status_line.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

using namespace view_detail;

namespace {

struct CellColors {
    Color text = kBlack;
    Color background = kWhite;
    bool operator==(const CellColors &) const = default;
};

constexpr CellColors kPlain{kBlack, kWhite};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr CellColors kInverse{kWhite, kBlack};

void RefreshCellSize() {
    MutableView.CellWidth = std::max(1, Plat().FontCellWidth());
    MutableView.CellHeight = std::max(1, Plat().FontCellHeight());
}

std::string_view Blanks(int count) {
    static std::string blanks(256, ' ');
    if (count > static_cast<int>(blanks.size()))
        blanks.assign(static_cast<size_t>(count), ' ');
    return std::string_view(blanks.data(), static_cast<size_t>(std::max(0, count)));
}

// Draws text whose first character belongs to text column `column`; whatever lies left of the
// first shown column is not drawn.
void DrawAtColumn(int column, int y, const char *text, int length, Color fg, Color bg) {
    int skip = std::max(0, View.HScrollColumn - column);
    if (skip >= length)
        return;
    int visibleEnd = View.HScrollColumn + View.ScreenColumns + 1;
    int count = std::min(length - skip, visibleEnd - (column + skip));
    if (count <= 0)
        return;
    Plat().DrawText(ColumnToX(column + skip), y,
                    std::string_view(text + skip, static_cast<size_t>(count)), fg, bg);
}

// Whether a shown row needs the character path: a UTF-8 row with bytes past ASCII, whose
// characters may take several bytes or two cells. Every other row is one byte per cell.
bool DrawsCharacters(std::string_view text) {
    return ShownEncoding() == TextEncoding::Utf8 && !IsAscii(text);
}

// Draws the characters of bytes [from, to) of a row, the one at `from` in text column
// `column`, each in its cells; whatever lies left of the first shown column is not drawn (a
// wide character cut by that edge leaves its shown cell blank).
void DrawCharactersAt(int y, std::string_view text, int from, int to, int column, Color fg,
                      Color bg) {
    const int first = View.HScrollColumn;
    const int end = View.HScrollColumn + View.ScreenColumns + 1;
    auto i = static_cast<size_t>(from);
    size_t shownFrom = std::string_view::npos;
    int shownColumn = 0, c = column;
    while (i < static_cast<size_t>(to) && c < end) {
        size_t size;
        int cells = CharCells(text, i, &size, TextEncoding::Utf8);
        if (c >= first) {
            if (shownFrom == std::string_view::npos) {
                shownFrom = i;
                shownColumn = c;
            }
        } else if (c + cells > first) {
            Plat().DrawText(ColumnToX(first), y, Blanks(c + cells - first), fg, bg);
        }
        c += cells;
        i += size;
    }
    if (shownFrom != std::string_view::npos)
        Plat().DrawCharacters(ColumnToX(shownColumn), y, text.substr(shownFrom, i - shownFrom), fg,
                              bg);
}

// Draws bytes [from, to) of a shown row in their cells.
void DrawPiece(int y, std::string_view text, int from, int to, bool characters, Color fg,
               Color bg) {
    if (!characters) {
        DrawAtColumn(from, y, text.data() + from, to - from, fg, bg);
        return;
    }
    int column = ColumnOfIndex(text, static_cast<size_t>(from), TextEncoding::Utf8);
    DrawCharactersAt(y, text, from, to, column, fg, bg);
}

// The character path of DrawRuns: one call per run of equally coloured characters.
void DrawCharacterRuns(int y, std::string_view text, const CellColors *colors) {
    const int end = View.HScrollColumn + View.ScreenColumns + 1;
    size_t i = 0;
    int c = 0;
    while (i < text.size() && c < end) {
        size_t j = i;
        int cj = c;
        while (j < text.size() && cj < end && colors[j] == colors[i]) {
            size_t size;
            cj += CharCells(text, j, &size, TextEncoding::Utf8);
            j += size;
        }
        DrawCharactersAt(y, text, static_cast<int>(i), static_cast<int>(j), c, colors[i].text,
                         colors[i].background);
        i = j;
        c = cj;
    }
}

// Draws the text with one call per run of equally coloured characters.
void DrawRuns(int y, const char *text, int length, const CellColors *colors) {
    std::string_view row(text, static_cast<size_t>(length));
    if (DrawsCharacters(row)) {
        DrawCharacterRuns(y, row, colors);
        return;
    }
    int i = std::max(0, View.HScrollColumn);
    int last = std::min(length, View.HScrollColumn + View.ScreenColumns + 1);
    while (i < last) {
        int j = i + 1;
        while (j < last && colors[j] == colors[i])
            ++j;
        DrawAtColumn(i, y, text + i, j - i, colors[i].text, colors[i].background);
        i = j;
    }
}

// The blank fill of a row after its text, to the given number of screen columns and the
// partly shown cell at the right edge, which text drawn there may have left behind.
void DrawFill(int y, int textLength, int columns, CellColors colors) {
    int shown = std::max(0, textLength - View.HScrollColumn);
    if (shown < columns + 1)
        Plat().DrawText(shown * View.CellWidth, y, Blanks(columns + 1 - shown), colors.text,
                        colors.background);
}

// The tokens of the row last read for painting; kept so that no row allocates.
std::vector<Token> &PaintTokens() {
    static std::vector<Token> tokens;
    return tokens;
}

} // namespace

bool view_detail::PlainWordRow(std::string_view row, Dialect dialect) {
    if (dialect == Dialect::Siemens || dialect == Dialect::Heidenhain)
        return false;
    const size_t n = row.size();
    for (size_t i = 0; i < n;) {
        if (row[i] == ' ') {
            ++i;
            continue;
        }
        if (!IsAddressLetter(row[i]))
            return false;
        ++i;
        if (i < n && (row[i] == '+' || row[i] == '-'))
            ++i;
        bool digit = false, point = false;
        for (; i < n && row[i] != ' '; ++i) {
            if (row[i] >= '0' && row[i] <= '9')
                digit = true;
            else if (row[i] == '.' && !point)
                point = true;
            else
                return false;
        }
        if (!digit)
            return false;
    }
    return true;
}

namespace {

// The colours of a PlainWordRow: each letter its own, and the number after it too with its
// include-numbers flag.
void PlainWordColors(const char *text, int length, CellColors *colors) {
    const ColorRecord *record = nullptr;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ' ') {
            record = nullptr;
            colors[i] = kPlain;
        } else if (IsAddressLetter(c)) {
            record = &ColorTable[c - 'A'];
            colors[i] = {record->Color, kWhite};
        } else {
            colors[i] = record->IncludeNumbers ? CellColors{record->Color, kWhite} : kPlain;
        }
    }
}

// Colour classes from the NC reader: an address word's letter colours itself and, with its
// include-numbers flag, the number characters of a literal value; block and program numbers
// and o-words go by their letter too; comments, strings and expressions take the comment
// colour; everything else (names, keywords, parameters) is plain.
void ClassColors(const char *text, int length, CellColors *colors) {
    if (PlainWordRow(std::string_view(text, static_cast<size_t>(length)), View.Dialect)) {
        PlainWordColors(text, length, colors);
        return;
    }
    std::vector<Token> &tokens = PaintTokens();
    ReadNcRow(std::string_view(text, static_cast<size_t>(length)), View.Dialect, tokens);
    const CellColors comment{ColorTable[kCommentClass].Color, kWhite};
    // Each cell is written once, by the token it lies in.
    for (const Token &t : tokens) {
        const int from = static_cast<int>(t.offset);
        const int to = from + static_cast<int>(t.length);
        switch (t.kind) {
        case TokenKind::Comment:
        case TokenKind::String:
        case TokenKind::Expression:
            std::fill(colors + from, colors + to, comment);
            continue;
        case TokenKind::Word:
        case TokenKind::BlockNumber:
        case TokenKind::ProgramNumber:
        case TokenKind::OWord: {
            const char letter = t.letter != 0 ? t.letter : static_cast<char>(text[from] & ~0x20);
            if (!IsAddressLetter(letter))
                break;
            const ColorRecord &record = ColorTable[letter - 'A'];
            const CellColors own{record.Color, kWhite};
            const int value = t.hasValue() ? static_cast<int>(t.valueOffset) : to;
            for (int i = from; i < value; ++i)
                colors[i] = IsLetter(text[i]) ? own : kPlain;
            const bool numbers =
                record.IncludeNumbers && (t.kind != TokenKind::Word || t.literal());
            for (int i = value; i < to; ++i)
                colors[i] = numbers && IsNumberChar(text[i]) ? own : kPlain;
            continue;
        }
        default:
            break;
        }
        std::fill(colors + from, colors + to, kPlain);
    }
}

// The marked characters of a row shown inverse: [from, to) are screen columns, which the
// character path turns into the bytes of the characters starting there.
void OverlayMarks(std::int16_t from, std::int16_t to, std::string_view text, CellColors *colors) {
    int length = static_cast<int>(text.size());
    int first = from, last = to;
    if (DrawsCharacters(text)) {
        first = static_cast<int>(IndexOfColumn(text, from, TextEncoding::Utf8));
        last = static_cast<int>(IndexOfColumn(text, to, TextEncoding::Utf8));
    }
    for (int i = std::max<int>(0, first); i < std::min<int>(length, last); ++i)
        colors[i] = kInverse;
}

// The screen columns a shown row's text takes.
int ShownColumns(std::string_view text) {
    return DrawsCharacters(text) ? TextColumns(text, TextEncoding::Utf8)
                                 : static_cast<int>(text.size());
}

// Paints the row's text as shown (NC layout applied), in the look of the current display
// mode, with its blank fill.
void PaintRowText(int y, std::string_view shownText, const ShownRow &shown, int columns,
                  char rowType) {
    const char *text = shownText.data();
    int length = static_cast<int>(shownText.size());
    CellColors colors[kLineBufferSize];
    CellColors fill = kPlain;
    bool marked = shown.MarkTo == kWholeRowMarked;
    if (marked) {
        std::fill(colors, colors + length, kInverse);
        fill = kInverse;
    } else if (View.ColorChanges) {
        Color changed = rowType != 'O' ? ColorTable[kEditChangeClass].Color : kBlack;
        std::fill(colors, colors + length, CellColors{changed, kWhite});
    } else if (View.ColorsEnabled) {
        ClassColors(text, length, colors);
    } else {
        std::fill(colors, colors + length, kPlain);
    }
    if (!marked)
        OverlayMarks(shown.MarkFrom, shown.MarkTo, shownText, colors);
    DrawRuns(y, text, length, colors);
    DrawFill(y, ShownColumns(shownText), columns, fill);
}

// A row's text as the screen shows it: the pending row's from the edit buffer, any other
// from the store; in NC Mode its layout, made in work. Valid until the next call into the
// store.
std::string_view ShownRowText(RowIndex row, char (&work)[kLineBufferSize], char *type) {
    std::string_view text;
    if (row == Store.PendingRow) {
        text = LineText();
        *type = 'C';
    } else {
        RowText read = ReadRowText(row);
        text = read.Text;
        *type = read.Type;
    }
    if (!View.NcMode)
        return text;
    return std::string_view(work, static_cast<size_t>(NcLayoutText(text, work)));
}

// Paints file rows from firstRow on into screen rows firstScreenRow..lastScreenRow, each
// with the marks the block gives it. With onlyChanged, rows that already show what they
// should are left as they are.
void PaintRowRange(RowIndex firstRow, int lastScreenRow, int columns, int firstScreenRow,
                   bool onlyChanged) {
    const MarkedBlock block = CurrentBlock();
    Plat().BeginDraw();
    RefreshCellSize();
    RowIndex r = firstRow;
    for (int s = firstScreenRow; s <= lastScreenRow; ++s, ++r) {
        int y = s * View.CellHeight;
        const ShownRow shown = ExpectedShownRow(block, r);
        ShownRow &record = ShownAt(s);
        if (onlyChanged && record == shown)
            continue;
        record = shown;
        if (r < 0 || r > Store.LastRow) {
            Plat().DrawText(0, y, Blanks(columns + 1), kBlack, kWhite);
            continue;
        }
        char type;
        char work[kLineBufferSize];
        std::string_view text = ShownRowText(r, work, &type);
        PaintRowText(y, text, shown, columns, type);
    }
    Plat().EndDraw();
}

void DrawRowPlain(int screenRow, std::string_view text, Color color) {
    int y = screenRow * View.CellHeight;
    int length = static_cast<int>(text.size());
    DrawPiece(y, text, 0, length, DrawsCharacters(text), color, kWhite);
    DrawFill(y, ShownColumns(text), View.ScreenColumns, kPlain);
}

} // namespace

// ---- painting operations ---------------------------------------------------------------

void PaintRows(WindowId, RowIndex firstRow, int lastScreenRow, int columns, int firstScreenRow) {
    if (!View.BlockMarking)
        SetCaretVisible(false);
    PaintRowRange(firstRow, lastScreenRow, columns, firstScreenRow, false);
    if (!View.BlockMarking)
        SetCaretVisible(true);
    ShowCaretPosition();
    ShowScrollPos();
}

void PaintBlockChange(WindowId, RowIndex firstRow, int lastScreenRow, int columns,
                      int firstScreenRow) {
    if (View.CurrentRow < 0)
        MutableView.CurrentRow = 0;
    if (!View.BlockMarking)
        SetCaretVisible(false);
    PaintRowRange(firstRow, lastScreenRow, columns, firstScreenRow, true);
    if (!View.BlockMarking)
        SetCaretVisible(true);
    ShowCaretPosition();
}

void RepaintView(WindowId window) {
    PaintRows(window, TopRow(), View.LastScreenRow, View.ScreenColumns, 0);
}

void PaintRowColored(WindowId, int y, RowIndex row) {
    std::string_view stored = row == Store.PendingRow ? LineText() : ReadRowText(row).Text;
    char copy[kLineBufferSize];
    std::memcpy(copy, stored.data(), stored.size());
    const char *text = copy;
    int length = static_cast<int>(stored.size());
    CellColors colors[kLineBufferSize];
    ClassColors(text, length, colors);
    std::int16_t from, to;
    MarkedColumns(CurrentBlock(), row, &from, &to);
    if (to != kWholeRowMarked)
        OverlayMarks(from, to, std::string_view(text, static_cast<size_t>(length)), colors);
    Plat().BeginDraw();
    RefreshCellSize();
    DrawRuns(y, text, length, colors);
    Plat().EndDraw();
}

void PaintNcWords(WindowId, int screenRow, std::string_view shownText) {
    const char *text = shownText.data();
    int length = static_cast<int>(shownText.size());
    int y = screenRow * View.CellHeight;
    const bool characters = DrawsCharacters(shownText);
    CellColors colors[kLineBufferSize];
    ClassColors(text, length, colors);
    Plat().BeginDraw();
    RefreshCellSize();
    // Only the coloured runs: the row is drawn plain already.
    for (int i = 0; i < length;) {
        int j = i + 1;
        while (j < length && colors[j] == colors[i])
            ++j;
        if (colors[i] != kPlain)
            DrawPiece(y, shownText, i, j, characters, colors[i].text, colors[i].background);
        i = j;
    }
    Plat().EndDraw();
}

int ScrollRowIntoView(WindowId window, RowIndex row) {
    RowIndex top = TopRow();
    if (top <= row && row <= top + View.LastScreenRow)
        return static_cast<int>(row - top);
    int k = row < 4 ? 0 : std::min<int>(3, View.LastScreenRow);
    MutableView.CurrentRow = row;
    MutableView.CaretScreenRow = S16(k);
    PaintRows(window, row - k, View.LastScreenRow, View.ScreenColumns, 0);
    return k;
}

void ShowFoundText(WindowId window, RowIndex row, int column, int length) {
    int s = ScrollRowIntoView(window, row);
    if (Store.PendingRow != row)
        LoadLineBuffer(row);
    if (View.NcMode) {
        BuildNcColumnMap();
        if (column >= 0 && column < 255)
            column = View.NcColumnMap[column];
    }
    // The found bytes (out of NC Mode) are shown in the columns of their characters; in NC
    // Mode column and length are layout cells.
    MutableView.CurrentRow = row;
    MutableView.CaretColumn = S16(View.NcMode ? column : ShownColumnOfIndex(LineText(), column));
    MutableView.CaretScreenRow = S16(s);
    KeepCaretInView(window);
    char work[kLineBufferSize];
    std::string_view text = LineText();
    int from = column, to = column + length;
    if (View.NcMode) {
        text = std::string_view(work, static_cast<size_t>(NcLayoutText(text, work)));
        from = IndexOfShownColumn(text, column);
        to = IndexOfShownColumn(text, column + length);
    }
    int textLength = static_cast<int>(text.size());
    int count = std::clamp(std::min(to - from, textLength - from), 0, kLineBufferSize);
    Plat().BeginDraw();
    if (count > 0)
        DrawPiece(s * View.CellHeight, text, from, from + count, DrawsCharacters(text), kWhite,
                  kBlack);
    Plat().EndDraw();
    PlaceCaret();
    ShowScrollPos();
}

void RepaintRow(WindowId window, RowIndex row, bool asChanged) {
    int s = ScrollRowIntoView(window, row);
    ShownAt(s) = ExpectedShownRow(MarkedBlock{}, row);
    char type;
    char work[kLineBufferSize];
    std::string_view text = ShownRowText(row, work, &type);
    Plat().BeginDraw();
    if (View.ColorChanges) {
        bool changed = type != 'O' || asChanged;
        DrawRowPlain(s, text, changed ? ColorTable[kEditChangeClass].Color : kBlack);
        Plat().EndDraw();
    } else {
        DrawRowPlain(s, text, kBlack);
        Plat().EndDraw();
        PaintNcWords(window, s, text);
    }
}

void ClearView(WindowId) {
    MutableView.ShownRows.clear();
    Plat().BeginDraw();
    RefreshCellSize();
    for (int s = 0; s <= View.LastScreenRow; ++s)
        Plat().DrawText(0, s * View.CellHeight, Blanks(View.ScreenColumns + 1), kBlack, kWhite);
    Plat().EndDraw();
}

// ---- NC layout -------------------------------------------------------------------------

namespace {

// Whether a token of the kind starts on a layout column: words, numbers of blocks and
// programs, o-words, keywords, parameters and assignments. Comments, strings, names and
// whatever the reader cannot place follow on where the layout has come to, in one piece.
bool StartsOnColumn(TokenKind kind) {
    switch (kind) {
    case TokenKind::Word:
    case TokenKind::BlockNumber:
    case TokenKind::ProgramNumber:
    case TokenKind::OWord:
    case TokenKind::Keyword:
    case TokenKind::Parameter:
    case TokenKind::Assignment:
        return true;
    default:
        return false;
    }
}

// Lays out the text: every NC word (as the reader of the view's dialect finds them) starts on
// a multiple of 5 with a blank before it; every token keeps its characters together. Columns
// are cells: a UTF-8 file's character takes its cells and all its bytes. `map` (may be null)
// receives each byte's column (that of its character), `out` (may be null; 256 bytes,
// blank-filled) the laid-out text and `outBytes` (may be null) its bytes. Returns the
// layout's length in cells (at most 255).
int Layout(const char *text, int length, std::uint16_t *map, char *out, int *outBytes = nullptr) {
    std::vector<Token> &tokens = PaintTokens();
    const std::string_view row(text, static_cast<size_t>(length));
    ReadNcRow(row, View.Dialect, tokens);
    // An ASCII row takes one cell a byte: the test per byte stays cheap.
    const bool utf8 = View.Encoding == TextEncoding::Utf8 && !IsAscii(row);
    int c = 0, b = 0, cellLength = 0, byteLength = 0;
    int i = 0; // the next byte to lay out: a character may run on past its token's end
    for (const Token &t : tokens) {
        const int end = static_cast<int>(t.offset + t.length);
        if (i >= end)
            continue;
        if (StartsOnColumn(t.kind) && c > 0) {
            const int from = c;
            if (c % 5 == 0)
                ++c;
            while (c % 5 != 0 && c < 255)
                ++c;
            b += c - from;
        }
        while (i < end) {
            if (!utf8 || static_cast<unsigned char>(text[i]) < 0x80) {
                if (map && i < 255)
                    map[i] = static_cast<std::uint16_t>(std::min(c, 65535));
                if (c < 255 && b < 255) {
                    if (out)
                        out[b] = text[i];
                    cellLength = c + 1;
                    byteLength = b + 1;
                }
                ++c;
                ++b;
                ++i;
                continue;
            }
            size_t size;
            const int cells = CharCells(row, static_cast<size_t>(i), &size, TextEncoding::Utf8);
            const int next = i + static_cast<int>(size);
            for (int k = i; k < next && map; ++k)
                if (k < 255)
                    map[k] = static_cast<std::uint16_t>(std::min(c, 65535));
            if (c + cells <= 255 && b + static_cast<int>(size) <= 255) {
                if (out)
                    std::memcpy(out + b, text + i, size);
                cellLength = c + cells;
                byteLength = b + static_cast<int>(size);
            }
            c += cells;
            b += static_cast<int>(size);
            i = next;
        }
    }
    if (outBytes)
        *outBytes = byteLength;
    return cellLength;
}

} // namespace

void BuildNcColumnMap() {
    std::fill(std::begin(MutableView.NcColumnMap), std::end(MutableView.NcColumnMap), 0);
    Layout(View.LineBuffer, TextLength(View.LineBuffer), MutableView.NcColumnMap, nullptr);
}

int NcLayoutText(std::string_view text, char (&out)[kLineBufferSize]) {
    std::memset(out, ' ', sizeof out);
    int length = 0;
    Layout(text.data(), static_cast<int>(std::min<size_t>(text.size(), 255)), nullptr, out,
           &length);
    out[length] = '\0';
    return length;
}

int NcLayoutLength(const char *text) { return Layout(text, TextLength(text), nullptr, nullptr); }

int NcLayoutColumn(std::string_view text, int index) {
    std::uint16_t map[255];
    const int length = static_cast<int>(std::min<size_t>(text.size(), 255));
    const int laidOut = Layout(text.data(), length, map, nullptr);
    return index < length ? map[std::max(0, index)] : laidOut;
}

int NcIndexAtCaret() {
    int length = TextLength(View.LineBuffer);
    for (int i = 0; i < std::min(length, 255); ++i)
        if (View.NcColumnMap[i] >= View.CaretColumn)
            return i;
    return length;
}

int NcIndexOfColumn(int column) {
    int length = TextLength(View.LineBuffer);
    for (int i = 0; i < std::min(length, 255); ++i) {
        if (View.NcColumnMap[i] == column)
            return i;
        if (View.NcColumnMap[i] > column)
            return std::max(0, i - 1);
    }
    return length;
}

// ---- helpers of the view's files -------------------------------------------------------

namespace view_detail {

void PaintFromRow(WindowId window, RowIndex row) {
    RowIndex top = TopRow();
    if (row < top)
        row = top;
    RowIndex s = row - top;
    if (s > View.LastScreenRow)
        return;
    PaintRows(window, row, View.LastScreenRow, View.ScreenColumns, static_cast<int>(s));
}

void PaintOneRow(WindowId window, RowIndex row) {
    RowIndex s = row - TopRow();
    if (s < 0 || s > View.LastScreenRow)
        return;
    PaintRows(window, row, static_cast<int>(s), View.ScreenColumns, static_cast<int>(s));
}

} // namespace view_detail

} // namespace vantor
