// The Set Colors dialog (1100) and the colour swatch icons "COL1" to "COL16".
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

enum : int {
    IDC_COLOR_LIST = 101,
    IDC_INCLUDE_NUMBERS = 102,
    IDC_SAMPLE = 103,
    IDC_SAMPLE_LABEL = 104,
    IDC_SWATCH_FIRST = 110, // swatch n (1 to 16) is IDC_SWATCH_FIRST + n - 1
};

constexpr int kSwatchCount = 16;

// Icon "COLn" is a solid swatch of kSwatchColors[n - 1], a colour value 0x00BBGGRR.
inline constexpr std::uint32_t kSwatchColors[kSwatchCount] = {
    0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x0000FF, 0x000080, 0x00FFFF, 0x008080,
    0x00FF00, 0x008000, 0xFFFF00, 0x808000, 0xFF0000, 0x800000, 0xFF00FF, 0x800080};

// What a swatch is called where it cannot be seen (screen readers, tooltips).
inline constexpr const char *kSwatchColorNames[kSwatchCount] = {
    "Black", "White",      "Grey", "Light Grey", "Red",  "Dark Red",  "Yellow",  "Dark Yellow",
    "Green", "Dark Green", "Cyan", "Dark Cyan",  "Blue", "Dark Blue", "Magenta", "Dark Magenta"};

// The swatch number (1 to 16) of an icon name "COL1".."COL16" in any case; 0 for any other.
int SwatchIconNumber(const std::string &iconName);

} // namespace vantor
