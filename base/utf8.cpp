#include "base/utf8.h"

#include <cstring>

namespace vantor {

namespace {

// Bytes of the sequence that begins with `lead`, and the range its second byte must lie in
// (which rules out overlong forms, surrogates and values past U+10FFFF); 0 when `lead`
// begins no sequence.
int SequenceOf(unsigned char lead, unsigned char *low, unsigned char *high) {
    *low = 0x80;
    *high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead == 0xE0) {
        *low = 0xA0;
        return 3;
    }
    if (lead == 0xED) {
        *high = 0x9F;
        return 3;
    }
    if (lead >= 0xE1 && lead <= 0xEF)
        return 3;
    if (lead == 0xF0) {
        *low = 0x90;
        return 4;
    }
    if (lead == 0xF4) {
        *high = 0x8F;
        return 4;
    }
    if (lead >= 0xF1 && lead <= 0xF3)
        return 4;
    return 0;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Checks whole sequences from the start; returns where a sequence the bytes end inside of
// begins (n when none), or sets *bad at the first invalid one.
size_t CheckRun(const unsigned char *p, size_t n, bool *bad) {
    size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & kHighBits)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        unsigned char low, high;
        int length = SequenceOf(p[i], &low, &high);
        if (length == 0) {
            *bad = true;
            return i;
        }
        for (int k = 1; k < length; ++k) {
            if (i + static_cast<size_t>(k) >= n)
                return i;
            unsigned char d = p[i + static_cast<size_t>(k)];
            if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF)) {
                *bad = true;
                return i;
            }
        }
        i += static_cast<size_t>(length);
    }
    return n;
}

struct Range {
    char32_t first, last;
};

constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

template <size_t N> bool InRanges(const Range (&ranges)[N], char32_t code) {
    for (const Range &r : ranges)
        if (code >= r.first && code <= r.last)
            return true;
    return false;
}

} // namespace

void Utf8Check::Feed(const char *data, size_t size) {
    if (bad_ || size == 0)
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    if (carried_ > 0) {
        // The sequence the last piece ended inside of, with the bytes that follow it.
        unsigned char joined[8];
        size_t taken = size < 4 ? size : 4;
        std::memcpy(joined, carry_, carried_);
        std::memcpy(joined + carried_, p, taken);
        size_t whole = CheckRun(joined, carried_ + taken, &bad_);
        if (bad_)
            return;
        if (whole <= carried_) {
            // Still open: the new bytes all belong to it.
            std::memcpy(carry_ + carried_, p, taken);
            carried_ += taken;
            return;
        }
        p += whole - carried_;
        size -= whole - carried_;
        carried_ = 0;
    }
    size_t whole = CheckRun(p, size, &bad_);
    if (bad_)
        return;
    carried_ = size - whole;
    std::memcpy(carry_, p + whole, carried_);
}

bool IsValidUtf8(std::string_view text) {
    Utf8Check check;
    check.Feed(text.data(), text.size());
    return check.Valid();
}

bool IsAscii(std::string_view text) {
    size_t i = 0, n = text.size();
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & kHighBits)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

Utf8Char DecodeUtf8(std::string_view text, size_t at) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data()) + at;
    size_t left = text.size() - at;
    unsigned char low, high;
    int length = SequenceOf(p[0], &low, &high);
    if (length == 1)
        return {p[0], 1};
    if (length == 0 || left < static_cast<size_t>(length))
        return {0xFFFD, 1};
    char32_t code = p[0] & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char d = p[k];
        if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF))
            return {0xFFFD, 1};
        code = (code << 6) | (d & 0x3F);
    }
    return {code, length};
}

int EncodeUtf8(char32_t code, char (&out)[4]) {
    auto put = [&](int k, unsigned v) { out[k] = static_cast<char>(v); };
    if (code < 0x80) {
        put(0, code);
        return 1;
    }
    if (code < 0x800) {
        put(0, 0xC0 | (code >> 6));
        put(1, 0x80 | (code & 0x3F));
        return 2;
    }
    if (code >= 0xD800 && code <= 0xDFFF)
        return 0;
    if (code < 0x10000) {
        put(0, 0xE0 | (code >> 12));
        put(1, 0x80 | ((code >> 6) & 0x3F));
        put(2, 0x80 | (code & 0x3F));
        return 3;
    }
    if (code > 0x10FFFF)
        return 0;
    put(0, 0xF0 | (code >> 18));
    put(1, 0x80 | ((code >> 12) & 0x3F));
    put(2, 0x80 | ((code >> 6) & 0x3F));
    put(3, 0x80 | (code & 0x3F));
    return 4;
}

int CellsOf(char32_t code) {
    if (code < 0x300)
        return 1;
    if (InRanges(kZeroWidth, code))
        return 0;
    if (code >= 0x1100 && InRanges(kWide, code))
        return 2;
    return 1;
}

int CharCells(std::string_view text, size_t at, size_t *size, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1 ||
        (static_cast<unsigned char>(text[at]) < 0x80 &&
         (at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80))) {
        *size = 1;
        return 1;
    }
    Utf8Char c = DecodeUtf8(text, at);
    size_t end = at + static_cast<size_t>(c.Size);
    // The zero-width characters after it are drawn in its cells.
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
        Utf8Char next = DecodeUtf8(text, end);
        if (CellsOf(next.Code) != 0)
            break;
        end += static_cast<size_t>(next.Size);
    }
    *size = end - at;
    int cells = CellsOf(c.Code);
    return cells == 0 ? 1 : cells;
}

size_t NextCharStart(std::string_view text, size_t at, TextEncoding encoding) {
    if (at >= text.size())
        return at + 1;
    size_t size;
    CharCells(text, at, &size, encoding);
    return at + size;
}

size_t PrevCharStart(std::string_view text, size_t at, TextEncoding encoding) {
    if (at == 0)
        return 0;
    if (at > text.size())
        return at - 1;
    if (encoding == TextEncoding::Latin1)
        return at - 1;
    if (static_cast<unsigned char>(text[at - 1]) < 0x80)
        return at - 1;
    // Walk forward from the byte before the non-ASCII stretch: it may be the character the
    // stretch's zero-width marks belong to.
    size_t back = at - 1;
    while (back > 0 && static_cast<unsigned char>(text[back - 1]) >= 0x80)
        --back;
    size_t i = back > 0 ? back - 1 : 0, found = i;
    while (i < at) {
        found = i;
        i = NextCharStart(text, i, encoding);
    }
    return found;
}

int ColumnOfIndex(std::string_view text, size_t index, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1)
        return static_cast<int>(index);
    int column = 0;
    size_t i = 0;
    while (i < index && i < text.size()) {
        size_t size;
        column += CharCells(text, i, &size, encoding);
        i += size;
    }
    if (index > text.size())
        column += static_cast<int>(index - text.size());
    return column;
}

size_t IndexOfColumn(std::string_view text, int column, TextEncoding encoding) {
    if (column <= 0)
        return 0;
    if (encoding == TextEncoding::Latin1)
        return static_cast<size_t>(column);
    int at = 0;
    size_t i = 0;
    while (i < text.size() && at < column) {
        size_t size;
        at += CharCells(text, i, &size, encoding);
        i += size;
    }
    if (at < column)
        i += static_cast<size_t>(column - at);
    return i;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        char bytes[4];
        out.append(bytes, static_cast<size_t>(EncodeUtf8(static_cast<unsigned char>(c), bytes)));
    }
    return out;
}

bool Utf8ToLatin1(std::string_view text, std::string *out) {
    out->clear();
    for (size_t i = 0; i < text.size();) {
        Utf8Char c = DecodeUtf8(text, i);
        if (c.Code > 0xFF) // U+FFFD for bytes that are no UTF-8 too
            return false;
        out->push_back(static_cast<char>(c.Code));
        i += static_cast<size_t>(c.Size);
    }
    return true;
}

int TextColumns(std::string_view text, TextEncoding encoding) {
    return ColumnOfIndex(text, text.size(), encoding);
}

} // namespace vantor
