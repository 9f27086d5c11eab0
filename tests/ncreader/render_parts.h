// The parts of a row written out for the tests' tables: kind'text' for each part, "_" for a
// blank; a word adds its letter, "i" when it is incremental, and "=value" for a literal or
// "~value" for any other value; another part with a value adds "(value)", and "goto" when
// it is a jump target.
#pragma once

#include "ncreader/nc_reader.h"

#include <string>
#include <vector>

namespace vantor::test {

inline std::string RenderParts(std::string_view row, const std::vector<Part> &parts) {
    std::string out;
    for (const Part &p : parts) {
        if (!out.empty())
            out += ' ';
        if (p.kind == PartKind::Blank) {
            out += '_';
            continue;
        }
        out += PartKindName(p.kind);
        out += '\'';
        out += PartText(row, p);
        out += '\'';
        if (p.kind == PartKind::Word) {
            out += p.letter;
            if (p.flags & kPartIncremental)
                out += 'i';
            out += p.literal() ? '=' : '~';
            out += PartValue(row, p);
        } else if (p.hasValue()) {
            out += '(';
            out += PartValue(row, p);
            out += ')';
            if (p.flags & kPartJumpTarget)
                out += "goto";
        }
    }
    return out;
}

inline std::string ReadAndRender(std::string_view row, Dialect dialect) {
    std::vector<Part> parts;
    ReadNcRow(row, dialect, parts);
    return RenderParts(row, parts);
}

// The words of a row, "X+10" for a literal and "X?" for any other value, blank-separated.
inline std::string WordsOf(std::string_view row, Dialect dialect) {
    std::vector<Part> parts;
    ReadNcRow(row, dialect, parts);
    std::string out;
    for (const Part &p : parts) {
        if (p.kind != PartKind::Word)
            continue;
        if (!out.empty())
            out += ' ';
        if (p.flags & kPartIncremental)
            out += 'I';
        out += p.letter;
        if (p.literal())
            out += PartValue(row, p);
        else
            out += '?';
    }
    return out;
}

} // namespace vantor::test
