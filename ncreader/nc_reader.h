// The reader of NC rows: one row of a program split into its tokens as the control of a
// dialect reads it. Every byte of the row lies in exactly one token, in order, so the tokens'
// texts put together give the row back. The token kinds and the rules of each dialect are in
// ncreader/FORMATS.md.
#pragma once

#include "ncreader/dialect.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor {

enum class TokenKind : uint8_t {
    Blank,         // spaces and tabs between tokens
    BlockDelete,   // "/" at the start of a row (with the skip level on fanuc: "/2")
    BlockNumber,   // N10 (Siemens also ":10"), Heidenhain's leading "5"; value: the digits
    ProgramNumber, // O1234, :1234 (fanuc), a "%" tape mark, "%_N_NAME_MPF", the name in BEGIN PGM
    OWord,         // LinuxCNC o100, o<name> at the start of a row
    Word,          // an address and its value: X1.5, x 1.0, X#1, X[#1+2], X=IC(10), IX+5
    Comment,       // ( ) where the dialect has them, ";" to the end of the row, Heidenhain "* ..."
    Continuation,  // Heidenhain's "~" that carries the block on to the next row
    String,        // "..."
    Expression,    // [..], or (..) where parentheses are not comments, standing alone
    Parameter,     // #1, #<name>, #[..], Siemens R1 and $VAR, Heidenhain Q11 (not assigned)
    Assignment,    // #1 = .., #<name> = 5, R1=5, NAME = .., Q1 = Q11 + 7: target, "=" and value
    Keyword,       // IF, GOTO, WHILE, DO1, END1, sub, FMAX, TOOL, CALL, DR-, grbl's $ commands
    Name,          // any other run of letters: names, functions, letters without a value
    Label,         // Siemens "NAME:" at the start of a block
    Number,        // a number standing alone: TOOL CALL 1, LBL 2, a jump target after GOTO
    Operator,      // = + - * / : , < > ... standing alone
    Unknown,       // whatever the reader cannot place, kept as it is
};

// Bits of Token::flags.
enum TokenFlag : uint8_t {
    kTokenLiteral = 1,     // the value is a literal number (sign, digits, decimal point) alone
    kTokenIncremental = 2, // Heidenhain IX..: the value is a distance, not a position
    kTokenJumpTarget = 4,  // a Number after GOTO, GOTOF, GOTOB or GOTOC that names a block
    // A byte above 127 in a token that is no comment and no string: many controls refuse it
    // or misread the block.
    kTokenNonAscii = 8,
};

struct Token {
    TokenKind kind = TokenKind::Unknown;
    // Word: the address letter in upper case (X for Heidenhain's IX); 0 for every other kind.
    char letter = 0;
    uint8_t flags = 0;
    uint32_t offset = 0; // first byte in the row
    uint32_t length = 0;
    // The spelling of the value inside the token (valueLength 0: none). Word: a literal from
    // the sign to the last digit (on Heidenhain blanks may stand after the sign: "IZ - 2.5"),
    // or the parameter or expression (X#114-#136, X=5 DIV R1). Assignment: what follows "=".
    // BlockNumber, ProgramNumber, OWord, Number: the digits or the name. Keyword and Name: digits
    // or a sign written on them (DO1, LEN10, DR-).
    uint32_t valueOffset = 0;
    uint32_t valueLength = 0;

    bool literal() const { return (flags & kTokenLiteral) != 0; }
    bool hasValue() const { return valueLength != 0; }
    bool nonAscii() const { return (flags & kTokenNonAscii) != 0; }
};

// How much of a row ReadNcRow reads.
enum class ReadExtent {
    Row,  // every byte, in tokens
    Head, // the head only: blanks, block delete, the block or program number, an o-word or a
          // label, and the first token after them; the rest of the row is left unread. For a
          // pass that wants only the number, at a fraction of the cost.
};

// Fills `tokens` (emptied first; keep one vector for many rows and nothing is allocated once it
// has grown) with the tokens of `row`, which holds no line end.
void ReadNcRow(std::string_view row, Dialect dialect, std::vector<Token> &tokens,
               ReadExtent extent = ReadExtent::Row);

inline std::string_view TokenText(std::string_view row, const Token &token) {
    return row.substr(token.offset, token.length);
}
inline std::string_view TokenValue(std::string_view row, const Token &token) {
    return row.substr(token.valueOffset, token.valueLength);
}

// A literal number's spelling taken apart: "-12.50" is sign '-', digits "12.50".
struct LiteralSpelling {
    char sign = 0;              // '+', '-' or 0
    std::string_view afterSign; // blanks between the sign and the digits (Heidenhain)
    std::string_view digits;    // digits with at most one decimal point, at least one digit
    bool point() const { return digits.find('.') != std::string_view::npos; }
};
// The spelling of a literal value (a Word or Assignment with kTokenLiteral), or false.
bool SplitLiteral(std::string_view value, LiteralSpelling &out);

// Whether the letters of addresses and keywords are read in either case in the dialect.
bool DialectIgnoresCase(Dialect dialect);

// The short name of a token kind, as the tests and FORMATS.md write it ("word", "cmt", ...).
std::string_view TokenKindName(TokenKind kind);

// How many rows from the top DetectDialect wants to see.
constexpr int kDialectDetectRows = 200;

// The dialect of a program from its file name and its first rows (up to kDialectDetectRows;
// fewer when the file is shorter): a Siemens extension (.mpf, .spf); else the first row whose
// code shows a dialect; else .ngc (linuxcnc) or .h with conversational blocks (heidenhain);
// else the default.
Dialect DetectDialect(std::string_view fileName, const std::vector<std::string_view> &firstRows);

} // namespace vantor
