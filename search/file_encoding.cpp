// The dialogs' UTF-8 text put into the file's encoding, the one the view reads the file in
// (View.Encoding): UTF-8, or Latin-1.
#include "search/search_internal.h"

#include <cstring>

namespace vantor::search_detail {

namespace {

// Checks bytes for UTF-8 as they come, a character possibly cut between two pieces.
class Utf8Check {
  public:
    void Feed(const unsigned char *p, size_t n) {
        for (size_t i = 0; i < n && valid_;) {
            if (need_ == 0) {
                // Most bytes of NC text are ASCII: eight at a time.
                for (std::uint64_t w; i + 8 <= n; i += 8) {
                    std::memcpy(&w, p + i, 8);
                    if (w & 0x8080808080808080ull)
                        break;
                }
                if (i < n)
                    Lead(p[i++]);
            } else {
                const unsigned char c = p[i++];
                valid_ = c >= low_ && c <= high_;
                low_ = 0x80, high_ = 0xBF, --need_;
            }
        }
    }
    bool Valid() const { return valid_ && need_ == 0; }

  private:
    void Lead(unsigned char c) {
        if (c < 0x80)
            return;
        low_ = 0x80, high_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            need_ = 1;
        else if (c == 0xE0)
            need_ = 2, low_ = 0xA0; // no overlong form
        else if (c == 0xED)
            need_ = 2, high_ = 0x9F; // no surrogate
        else if (c >= 0xE1 && c <= 0xEF)
            need_ = 2;
        else if (c == 0xF0)
            need_ = 3, low_ = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            need_ = 3;
        else if (c == 0xF4)
            need_ = 3, high_ = 0x8F; // nothing past U+10FFFF
        else
            valid_ = false;
    }
    int need_ = 0;
    unsigned char low_ = 0x80, high_ = 0xBF;
    bool valid_ = true;
};

} // namespace

bool HoldsNonAscii(const char *text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return true;
    return false;
}

bool IsUtf8(const char *text) {
    Utf8Check check;
    check.Feed(reinterpret_cast<const unsigned char *>(text), std::strlen(text));
    return check.Valid();
}

bool InFileEncoding(const std::string &typed, bool utf8, std::string &out, std::string &missing) {
    out.clear();
    missing.clear();
    if (utf8) {
        out = typed;
        return true;
    }
    // Latin-1 is the first 256 code points: U+0080 to U+00FF are two bytes in UTF-8.
    for (size_t i = 0; i < typed.size();) {
        const auto c = static_cast<unsigned char>(typed[i]);
        const auto next = i + 1 < typed.size() ? static_cast<unsigned char>(typed[i + 1]) : 0;
        if (c < 0x80) {
            out += static_cast<char>(c), ++i;
        } else if ((c == 0xC2 || c == 0xC3) && (next & 0xC0) == 0x80) {
            out += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F)), i += 2;
        } else {
            size_t end = i + 1;
            while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80)
                ++end;
            missing = typed.substr(i, end - i);
            return false;
        }
    }
    return true;
}

size_t WholeCharacters(const char *text, size_t length) {
    size_t end = length;
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80)
        --end;
    if (end == 0)
        return length;
    // Only a lead that begins a character can begin a cut one: any other byte is kept.
    const auto lead = static_cast<unsigned char>(text[end - 1]);
    const size_t size = lead > 0xF4 || lead < 0xC2 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return length - (end - 1) >= size ? length : end - 1;
}

} // namespace vantor::search_detail
