#include "print/utf8_text.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantor {

bool ValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool FileIsUtf8(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[64 * 1024];
    std::size_t kept = 0; // the bytes of a sequence cut by the end of the last read
    bool valid = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + kept, sizeof buffer - kept);
        if (n < 0) {
            valid = false;
            break;
        }
        const std::size_t have = kept + static_cast<std::size_t>(n);
        const std::string_view text(buffer, have);
        std::size_t at = 0;
        while (at < have) {
            const std::size_t length = Utf8SequenceLength(text, at);
            if (length != 0) {
                at += length;
                continue;
            }
            // A sequence the read cut off goes on in the next read; anything else is no UTF-8.
            if (n > 0 && have - at < 4 && static_cast<unsigned char>(text[at]) >= 0xC2)
                break;
            valid = false;
            break;
        }
        if (!valid || n == 0) {
            valid = valid && at == have;
            break;
        }
        kept = have - at;
        for (std::size_t i = 0; i < kept; ++i)
            buffer[i] = buffer[at + i];
    }
    ::close(fd);
    return valid;
}

void AppendAsUtf8(std::string &out, std::string_view text, bool utf8) {
    if (utf8) {
        out.append(text);
        return;
    }
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

namespace {

// The bytes and the columns of the character at text[at].
std::pair<std::size_t, std::size_t> CharacterAt(std::string_view text, std::size_t at) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0)
        return {1, 1};
    return {length, length > 2 && WideCharacter(Utf8Character(text, at, length)) ? 2 : 1};
}

} // namespace

std::size_t Utf8Columns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [bytes, width] = CharacterAt(text, at);
        at += bytes;
        columns += width;
    }
    return columns;
}

std::size_t Utf8Prefix(std::string_view text, std::size_t columns) {
    std::size_t at = 0, used = 0;
    while (at < text.size()) {
        const auto [bytes, width] = CharacterAt(text, at);
        if (used + width > columns)
            break;
        at += bytes;
        used += width;
    }
    return at;
}

} // namespace vantor
