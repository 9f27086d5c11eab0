// The tokens of a row written out for the tests' tables: kind'text' for each token, "_" for a
// blank; a word adds its letter, "i" when it is incremental, and "=value" for a literal or
// "~value" for any other value; another token with a value adds "(value)", and "goto" when
// it is a jump target.
#pragma once

#include "ncreader/nc_reader.h"

#include <string>
#include <vector>

namespace vantor::test {

inline std::string RenderTokens(std::string_view row, const std::vector<Token> &tokens) {
    std::string out;
    for (const Token &p : tokens) {
        if (!out.empty())
            out += ' ';
        if (p.kind == TokenKind::Blank) {
            out += '_';
            continue;
        }
        out += TokenKindName(p.kind);
        out += '\'';
        out += TokenText(row, p);
        out += '\'';
        if (p.kind == TokenKind::Word) {
            out += p.letter;
            if (p.flags & kTokenIncremental)
                out += 'i';
            out += p.literal() ? '=' : '~';
            out += TokenValue(row, p);
        } else if (p.hasValue()) {
            out += '(';
            out += TokenValue(row, p);
            out += ')';
            if (p.flags & kTokenJumpTarget)
                out += "goto";
        }
    }
    return out;
}

inline std::string ReadAndRender(std::string_view row, Dialect dialect) {
    std::vector<Token> tokens;
    ReadNcRow(row, dialect, tokens);
    return RenderTokens(row, tokens);
}

// The words of a row, "X+10" for a literal and "X?" for any other value, blank-separated.
inline std::string WordsOf(std::string_view row, Dialect dialect) {
    std::vector<Token> tokens;
    ReadNcRow(row, dialect, tokens);
    std::string out;
    for (const Token &p : tokens) {
        if (p.kind != TokenKind::Word)
            continue;
        if (!out.empty())
            out += ' ';
        if (p.flags & kTokenIncremental)
            out += 'I';
        out += p.letter;
        if (p.literal())
            out += TokenValue(row, p);
        else
            out += '?';
    }
    return out;
}

} // namespace vantor::test
