#include "nc/nc_grammar.h"

#include "store/line_store.h"
#include "store/row_pieces.h"
#include "store/undo.h"

#include <algorithm>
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

} // namespace vantor
