#include "colors/color_table.h"
#include "colors/colors_internal.h"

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
    {kCommentClass, 0x008000},    // dark green
    {kEditChangeClass, 0x0000FF}, // red
};

void PutU32(unsigned char *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutU16(unsigned char *p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

std::uint32_t GetU32(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t GetU16(const unsigned char *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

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
        MutableColorTable[i].Color = GetU32(p);
        MutableColorTable[i].IncludeNumbers = GetU16(p + 4);
        MutableColorTable[i].Reserved = GetU16(p + 6);
    }
}

void WriteColorRecords(unsigned char *image) {
    for (int i = 0; i < kColorRecords; ++i) {
        unsigned char *p = image + i * kColorRecordBytes;
        PutU32(p, ColorTable[i].Color);
        PutU16(p + 4, ColorTable[i].IncludeNumbers);
        PutU16(p + 6, ColorTable[i].Reserved);
    }
}

} // namespace vantor
