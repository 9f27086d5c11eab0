// The whole text of a row, however long, in pieces: for reading a row that ReadRowText shows
// only the start of (RowText::Overlong) without taking it into memory whole.
#pragma once

#include "store/line_store.h"

#include <cstddef>
#include <functional>

namespace vantor {

// Hands the row's text (without its line end) to `consume` piece by piece, in order.
// False when a work file could not be read.
bool ForEachPieceOfRow(RowIndex row, const std::function<void(const char *, std::size_t)> &consume);

} // namespace vantor
