#include "colors/color_table.h"
#include "colors/colors_internal.h"

#include "base/endian.h"

namespace vantor {

template <>
ColorRecord OwnedState<ColorRecord[kColorRecords], colors_detail::Owner>::state_[kColorRecords]{};

namespace {

struct DefaultColor {
    int entry;
    std::uint32_t color; // 0x00BBGGRR
};

constexpr int Letter(char c) { return c - 'A'; }

constexpr DefaultColor kDefaultColors[] = {
    {Letter('G'), 0xFF0000},      // blue
    {Letter('M'), 0x800080},      // purple
    {Letter('N'), 0x808080},      // grey: line numbers step back
    {Letter('X'), 0x808000},      // dark cyan
    {Letter('Y'), 0x008080},      // dark yellow
    {Letter('Z'), 0x800000},      // dark blue
    {Letter('I'), 0x0060B0},      // orange
    {Letter('J'), 0x004060},      // brown
    {Letter('K'), 0xA03060},      // violet
    {Letter('F'), 0x000080},      // dark red
    {Letter('S'), 0xFF00FF},      // magenta
    {Letter('T'), 0xC06000},      // azure
    {Letter('O'), 0x1E69D2},      // chocolate: program numbers and o-words
    {kCommentClass, 0x008000},    // dark green
    {kEditChangeClass, 0x0000FF}, // red
};

} // namespace

void ClearLetterColors() {
    for (int i = 0; i <= kCommentClass; ++i)
        MutableColorTable[i].Color = 0;
}

void ClearColorTable() {
    for (ColorRecord &r : MutableColorTable)
        r = ColorRecord();
}

void SetDefaultColors() {
    for (ColorRecord &r : MutableColorTable)
        r = ColorRecord();
    for (const DefaultColor &d : kDefaultColors)
        MutableColorTable[d.entry] = {d.color, 1, 0};
}

void ReadColorRecords(const unsigned char *image) {
    for (int i = 0; i < kColorRecords; ++i) {
        const unsigned char *p = image + i * kColorRecordBytes;
        MutableColorTable[i].Color = GetLe32(p);
        MutableColorTable[i].IncludeNumbers = GetLe16(p + 4);
        MutableColorTable[i].Reserved = GetLe16(p + 6);
    }
}

void WriteColorRecords(unsigned char *image) {
    for (int i = 0; i < kColorRecords; ++i) {
        unsigned char *p = image + i * kColorRecordBytes;
        PutLe32(p, ColorTable[i].Color);
        PutLe16(p + 4, ColorTable[i].IncludeNumbers);
        PutLe16(p + 6, ColorTable[i].Reserved);
    }
}

} // namespace vantor
