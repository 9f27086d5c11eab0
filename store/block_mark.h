// A place in the text: a column of a row, and the screen row it was on when marked.
// The view marks blocks with two of them; the block buffer keeps the marks of what was cut.
#pragma once

#include "store/line_store.h"

#include <cstdint>

namespace vantor {

struct BlockMark {
    std::int16_t Column = -1;
    std::int16_t ScreenRow = -1;
    RowIndex Row = -1;
    bool IsSet() const { return Row != -1; }
    void Clear() { Column = -1, ScreenRow = -1, Row = -1; }
};

} // namespace vantor
