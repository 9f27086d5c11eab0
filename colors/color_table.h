// The colour table: one record per address letter A to Z, then comments, then edit changes,
// and the sixteen-colour palette of the Set Colors dialog.
// Layer: uses platform/ and resources/ only.
// Stored in the first 224 bytes of the settings file, 8 bytes a record (colors/FORMATS.md).
#pragma once

#include "base/owned_state.h"
#include "resources/color_resources.h"

#include <cstddef>
#include <cstdint>

namespace vantor {

struct ColorRecord {
    std::uint32_t Color = 0; // 0x00BBGGRR
    std::uint16_t IncludeNumbers = 0;
    std::uint16_t Reserved = 0;
};

constexpr int kColorRecords = 28;
constexpr int kCommentClass = 26;
constexpr int kEditChangeClass = 27;
constexpr std::size_t kColorRecordBytes = 8;
constexpr std::size_t kColorTableBytes = kColorRecords * kColorRecordBytes; // 224

namespace colors_detail {
struct Owner;
}
template <>
ColorRecord OwnedState<ColorRecord[kColorRecords], colors_detail::Owner>::state_[kColorRecords];
// Read-only outside colors: only its own sources write it (MutableColorTable,
// colors/colors_internal.h).
inline constexpr const ColorRecord (&ColorTable)[kColorRecords] =
    OwnedState<ColorRecord[kColorRecords], colors_detail::Owner>::State;

// The colours the dialog offers, swatch 1 to 16 (the icons "COL1" to "COL16" show them).
inline constexpr const std::uint32_t (&ColorPalette)[kSwatchCount] = kSwatchColors;

// Sets the colours of entries 0 to 26 (letters and comments) to 0 (default text).
void ClearLetterColors();
// Every record black, its numbers not coloured (no settings read).
void ClearColorTable();

// The table of a first start: the common address letters, comments and edit changes in
// distinct colours that read well on white, their numbers coloured too; the rest black.
void SetDefaultColors();

// The 28 records from and into the first 224 bytes of a settings image.
void ReadColorRecords(const unsigned char *image);
void WriteColorRecords(unsigned char *image);

} // namespace vantor
