// UTF-8 text for the printed page and the compare's screen: whether a file's bytes are UTF-8,
// the text of either kind of file as UTF-8, and counting and cutting it by characters. A file
// whose bytes are not valid UTF-8 is Latin-1, one character a byte.
#pragma once

#include "base/utf8_sequence.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

bool ValidUtf8(std::string_view text);
// Whether the bytes of the file at path are valid UTF-8; false when it cannot be read.
bool FileIsUtf8(const std::string &path);
// Appends the text as UTF-8: as it is from a UTF-8 file, each byte as its Latin-1 character
// from any other.
void AppendAsUtf8(std::string &out, std::string_view text, bool utf8);
// The columns a UTF-8 text takes (a character one, a wide one two, a byte of no valid sequence
// one), and the bytes of its first characters that fit into `columns`.
std::size_t Utf8Columns(std::string_view text);
std::size_t Utf8Prefix(std::string_view text, std::size_t columns);

} // namespace vantor
