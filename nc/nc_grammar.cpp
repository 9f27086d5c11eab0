#include "nc/nc_grammar.h"

#include "store/line_store.h"
#include "store/row_pieces.h"
#include "store/undo.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vantor {

namespace {

// The selection as a byte table, built once per pass rather than searched per character.
struct LetterSet {
    bool has[256] = {};
    explicit LetterSet(const char *selection) {
        for (const char *p = selection; *p; ++p)
            has[static_cast<unsigned char>(*p)] = true;
    }
    bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

// Walks text for a word of a selected letter outside comments; the comment state carries
// over from one piece of a row to the next.
bool FindSelectedWord(const char *p, const char *end, const LetterSet &selected, bool &inComment) {
    for (; p != end && *p; ++p) {
        if (*p == '(')
            inComment = true;
        else if (*p == ')')
            inComment = false;
        else if (!inComment && IsAddressLetter(*p) && *p != 'N' && selected(*p))
            return true;
    }
    return false;
}

bool HasSelectedWord(std::string_view text, const LetterSet &selected) {
    bool inComment = false;
    return FindSelectedWord(text.data(), text.data() + text.size(), selected, inComment);
}

// A row longer than ReadRowText shows, searched whole.
bool LongRowHasSelectedWord(RowIndex row, const LetterSet &selected) {
    bool inComment = false, found = false;
    ForEachPieceOfRow(row, [&](const char *bytes, size_t n) {
        found = found || FindSelectedWord(bytes, bytes + n, selected, inComment);
    });
    return found;
}

double ReadDecimal(const char *begin, const char *end) {
    const char *p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A second sign, or anything but a digit or point, leaves nothing readable.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// Rebuilds the row's text into out; its length, or -1 when it would not fit a row.
int RebuildRow(std::string_view text, const LetterSet &selected, const ValueTransform &transform,
               int precision, char (&out)[kLineBufferSize]) {
    constexpr int room = kLineBufferSize - 1;
    const int end = static_cast<int>(text.size());
    int length = 0;
    bool inComment = false;
    for (int i = 0; i < end && text[i];) {
        char c = text[i++];
        if (length == room)
            return -1;
        out[length++] = c;
        if (c == '(') {
            inComment = true;
            continue;
        }
        if (c == ')') {
            inComment = false;
            continue;
        }
        if (inComment || !selected(c))
            continue;
        int start = i;
        while (i < end && i - start < kMaxNumberChars && IsNumberChar(text[i]))
            ++i;
        float value = transform(c, ReadDecimal(text.data() + start, text.data() + i));
        char number[kFormatValueSize] = {};
        FormatValue(value, number, precision);
        int n = static_cast<int>(std::strlen(number));
        if (length + n > room)
            return -1;
        std::memcpy(out + length, number, static_cast<size_t>(n));
        length += n;
    }
    return length;
}

} // namespace

bool IsSelectedLetter(char c, const char *letterSelection) {
    return c != '\0' && std::strchr(letterSelection, c) != nullptr;
}

bool RowHasSelectedWord(std::string_view text, const char *letterSelection) {
    return HasSelectedWord(text, LetterSet(letterSelection));
}

bool StoredRowHasSelectedWord(RowIndex row, const char *letterSelection) {
    return LongRowHasSelectedWord(row, LetterSet(letterSelection));
}

int FindCharPositions(std::string_view text, char c, unsigned char positions[255]) {
    auto fold = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; };
    std::memset(positions, 0, 255);
    char wanted = fold(c);
    int count = 0;
    const int end = static_cast<int>(std::min<size_t>(text.size(), 255));
    for (int i = 0; i < end && text[i]; ++i)
        if (fold(text[i]) == wanted)
            positions[count++] = static_cast<unsigned char>(i);
    return count;
}

void FormatValue(float value, char *text, int precision) {
    if (precision < 0 || precision > 9)
        return;
    auto result = std::to_chars(text, text + kFormatValueSize - 1, static_cast<double>(value),
                                std::chars_format::fixed, precision);
    *result.ptr = '\0';
}

double ReadDecimal(const char *text) { return ReadDecimal(text, text + std::strlen(text)); }

int RewriteWordValues(const RowRange &range, const char *letterSelection,
                      const ValueTransform &transform, int precision, const Progress &progress) {
    UndoStepScope step; // the pass is undone as one
    const LetterSet selected(letterSelection);
    int leftUnchanged = 0;
    for (RowIndex row = range.first; row < range.end; ++row) {
        if ((row - range.first) % kRowsPerLoadSegment == 0 && row > range.first)
            progress.ReportRow(row - 1);
        const RowText read = ReadRowText(row);
        if (read.Overlong) {
            // Only the row's start was read; writing it back would cut the row. It counts as
            // left unchanged only when it has a word to rewrite.
            if (LongRowHasSelectedWord(row, selected))
                ++leftUnchanged;
            continue;
        }
        if (!HasSelectedWord(read.Text, selected))
            continue;
        char out[kLineBufferSize];
        const int length = RebuildRow(read.Text, selected, transform, precision, out);
        if (length < 0) {
            ++leftUnchanged;
            continue;
        }
        WriteRowText(row, std::string_view(out, static_cast<size_t>(length)));
    }
    return leftUnchanged;
}

} // namespace vantor
