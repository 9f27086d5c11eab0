// The colour table: one record per address letter A to Z, then comments, then edit changes.
// Layer: uses platform/ and resources/ only.
// Stored in the first 224 bytes of the settings file (see app/app.h), 8 bytes a record:
// 32-bit colour 0x00BBGGRR, 16-bit include-numbers flag, 16 reserved bits, little-endian.
#pragma once

#include <cstdint>

namespace vantor {

struct ColorRecord {
    std::uint32_t Color = 0;
    std::uint16_t IncludeNumbers = 0;
    std::uint16_t Reserved = 0;
};

constexpr int kColorRecords = 28;
constexpr int kCommentClass = 26;
constexpr int kEditChangeClass = 27;

extern ColorRecord ColorTable[kColorRecords];

// Sets the colours of entries 0 to 26 (letters and comments) to 0 (default text).
void ClearLetterColors();

} // namespace vantor
