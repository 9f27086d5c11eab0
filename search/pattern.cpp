// The search's pattern: plain text compared column by column, or a regular expression compiled
// once with its JIT; hits taken from the row's text as read.
#include "search/search_internal.h"

#include <cstring>

namespace vantor::search_detail {

namespace {

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool WholeWordAt(const char *row, int length, int column, int hitLength) {
    const int end = column + hitLength;
    return (column == 0 || !IsWordCharacter(row[column - 1])) &&
           (end >= length || !IsWordCharacter(row[end]));
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

} // namespace

Pattern::Pattern(const char *text, bool matchCase, bool wholeWord, bool regularExpression,
                 bool utf8)
    : text_(text), matchCase_(matchCase), wholeWord_(wholeWord), utf8_(utf8) {
    if (!regularExpression || text_.empty())
        return; // an empty text never matches, as plain text
    int code = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text_.data()), text_.size(),
                          (matchCase ? 0 : PCRE2_CASELESS) |
                              (utf8 ? PCRE2_UTF | PCRE2_MATCH_INVALID_UTF : 0),
                          &code, &offset, nullptr);
    if (!code_) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        error_ = std::string(reinterpret_cast<const char *>(message)) + " at character " +
                 std::to_string(offset + 1);
        return;
    }
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE); // without the JIT the interpreter runs it
    match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
}

Pattern::~Pattern() {
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
}

bool Pattern::Between(const char *row, int length, int column, int hitLength) const {
    const int end = column + hitLength;
    return !utf8_ || (!IsContinuation(row[column]) && (end >= length || !IsContinuation(row[end])));
}

bool Pattern::Plain(const char *row, int length, int column) const {
    const int n = static_cast<int>(text_.size());
    if (matchCase_) {
        if (std::memcmp(row + column, text_.data(), static_cast<size_t>(n)) != 0)
            return false;
    } else if (!MatchesAt(row, length, column, text_.data(), n)) {
        return false;
    }
    return (!wholeWord_ || WholeWordAt(row, length, column, n)) && Between(row, length, column, n);
}

bool Pattern::Next(const char *row, int length, int from, Hit &hit) const {
    if (!error_.empty() || text_.empty() || from < 0)
        return false;
    if (code_) {
        for (int start = from; start <= length;) {
            const int rc = pcre2_match(
                code_, reinterpret_cast<PCRE2_SPTR>(row), static_cast<PCRE2_SIZE>(length),
                static_cast<PCRE2_SIZE>(start), PCRE2_NOTEMPTY, match_, nullptr);
            if (rc < 0)
                return false;
            const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(match_);
            const int column = static_cast<int>(ov[0]), end = static_cast<int>(ov[1]);
            if ((!wholeWord_ || WholeWordAt(row, length, column, end - column)) &&
                Between(row, length, column, end - column)) {
                hit = {column, end - column};
                return true;
            }
            start = column + 1;
            while (utf8_ && start < length && IsContinuation(row[start]))
                ++start; // a character's bytes are never a start of their own
        }
        return false;
    }
    // The first character's spellings are found with memchr, so the many rows that hold no
    // hit cost little more than that.
    const int n = static_cast<int>(text_.size());
    const char upper = matchCase_ ? text_[0] : Fold(text_[0]);
    const char lower =
        !matchCase_ && upper >= 'A' && upper <= 'Z' ? static_cast<char>(upper + 32) : upper;
    const char *end = row + length - n + 1; // one past the last column a hit can start at
    for (const char *p = row + from; p < end; ++p) {
        const size_t left = static_cast<size_t>(end - p);
        const char *a = static_cast<const char *>(std::memchr(p, upper, left));
        const char *b =
            lower == upper ? nullptr : static_cast<const char *>(std::memchr(p, lower, left));
        p = !a ? b : !b ? a : std::min(a, b);
        if (!p)
            return false;
        if (Plain(row, length, static_cast<int>(p - row))) {
            hit = {static_cast<int>(p - row), n};
            return true;
        }
    }
    return false;
}

int Pattern::Expand(const char *row, const char *replacement, char *out, int capacity) const {
    const int given = static_cast<int>(std::strlen(replacement));
    if (!code_) {
        if (given > capacity)
            return -1;
        std::memcpy(out, replacement, static_cast<size_t>(given));
        return given;
    }
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(match_);
    const int groups = static_cast<int>(pcre2_get_ovector_count(match_));
    int length = 0;
    auto put = [&](const char *text, int n) {
        if (length + n > capacity)
            return false;
        std::memcpy(out + length, text, static_cast<size_t>(n));
        length += n;
        return true;
    };
    auto putGroup = [&](int g) {
        if (g < 0 || g >= groups || ov[2 * g] == PCRE2_UNSET)
            return true; // a group that matched nothing stands for nothing
        return put(row + ov[2 * g], static_cast<int>(ov[2 * g + 1] - ov[2 * g]));
    };
    for (int i = 0; i < given; ++i) {
        const char c = replacement[i];
        const char next = i + 1 < given ? replacement[i + 1] : '\0';
        bool ok = true;
        if (c == '$' && next == '$') {
            ok = put("$", 1), ++i;
        } else if (c == '$' && next >= '0' && next <= '9') {
            int g = 0;
            while (i + 1 < given && replacement[i + 1] >= '0' && replacement[i + 1] <= '9' &&
                   g < 100)
                g = g * 10 + (replacement[++i] - '0');
            ok = putGroup(g);
        } else if (c == '$' && next == '{' && std::strchr(replacement + i, '}')) {
            const char *close = std::strchr(replacement + i, '}');
            const std::string name(replacement + i + 2, close);
            int g = -1;
            if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
                g = name.size() <= 3 ? std::stoi(name) : -1;
            else
                g = pcre2_substring_number_from_name(code_,
                                                     reinterpret_cast<PCRE2_SPTR>(name.c_str()));
            i = static_cast<int>(close - replacement);
            ok = putGroup(g);
        } else {
            ok = put(&c, 1);
        }
        if (!ok)
            return -1;
    }
    return length;
}

} // namespace vantor::search_detail
