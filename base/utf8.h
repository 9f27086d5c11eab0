// UTF-8 text: whether bytes are valid UTF-8, the characters' boundaries and the cells each
// takes on a character grid (East Asian wide ones two, combining marks none). Rows are kept
// as bytes; these functions only read them. Latin-1 text is one byte, one character, one cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

enum class TextEncoding : std::uint8_t { Latin1, Utf8 };

// Checks bytes that arrive in pieces (a sequence may be cut between two pieces).
class Utf8Check {
  public:
    void Feed(const char *data, size_t size);
    // Every byte fed so far is valid UTF-8 and no sequence was left open.
    bool Valid() const { return !bad_ && carried_ == 0; }

  private:
    bool bad_ = false;
    unsigned char carry_[4] = {};
    size_t carried_ = 0;
};

bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);

struct Utf8Char {
    char32_t Code = 0;
    int Size = 1; // bytes; an invalid byte is one character U+FFFD of one byte
};
// The character that starts at byte `at` (at < text.size()).
Utf8Char DecodeUtf8(std::string_view text, size_t at);
// The UTF-8 bytes of a character into out; 0 for a surrogate or a value past U+10FFFF.
int EncodeUtf8(char32_t code, char (&out)[4]);

// Cells of one character: 0 for a combining mark or a zero-width character, 2 for an East
// Asian wide or full-width one, 1 for the others.
int CellsOf(char32_t code);

// A character as the caret sees it: one code point and the zero-width ones after it. The
// start of the next one after `at`, and of the one before `at` (0 at the start).
size_t NextCharStart(std::string_view text, size_t at, TextEncoding encoding);
size_t PrevCharStart(std::string_view text, size_t at, TextEncoding encoding);
// Cells of the character starting at `at` (at least 1), and its size in bytes.
int CharCells(std::string_view text, size_t at, size_t *size, TextEncoding encoding);

// The cell column of byte `index` of a row: the cells of the characters before it; past the
// end of the text one cell per missing byte, as blanks typed there would take.
int ColumnOfIndex(std::string_view text, size_t index, TextEncoding encoding);
// The first character starting at or after cell `column`: its byte index (past the end of
// the text, the end plus one byte per cell beyond it).
size_t IndexOfColumn(std::string_view text, int column, TextEncoding encoding);
// Cells of the whole text.
int TextColumns(std::string_view text, TextEncoding encoding);

// Latin-1 bytes as UTF-8; UTF-8 as Latin-1 bytes, false when a character has none (or the
// bytes are no valid UTF-8).
std::string Latin1ToUtf8(std::string_view text);
bool Utf8ToLatin1(std::string_view text, std::string *out);

} // namespace vantor
