// Index entries written out of order, held in memory by row until many are gathered, then
// each segment's written at once (held_entries.cpp).
#pragma once

#include "store/line_store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor::store_detail {

// Only rows of segments that have a file are held, and only while no row moves: inserting or
// removing rows writes them first.
class HeldEntries {
  public:
    bool Any() const { return count_ > 0; }
    // The held entry of row (of segment), or nullptr.
    unsigned char *Entry(int segment, RowIndex row);
    // False when there is no room: Flush first.
    bool Hold(int segment, RowIndex row, const unsigned char *entry);
    // Moves the held entries of segment k's rows [first, first + count) into `window` (entry i
    // of it is row first + i); returns the lowest and highest row moved (*low > *high: none).
    void Take(int k, RowIndex first, RowIndex count, unsigned char *window, RowIndex *low,
              RowIndex *high);
    // Copies the held entries of segment k's rows [first, first + count) over `out`.
    void Copy(int k, RowIndex first, RowIndex count, unsigned char *out);
    // Writes them all to their segment files; what was not written stays held (errno set).
    bool Flush();
    void Drop();

  private:
    // Open addressing with linear probing; rows_[i] = -1: the place is free.
    size_t Find(RowIndex row) const;
    void Erase(size_t i);
    bool NoneOf(int segment) const {
        return count_ == 0 || static_cast<size_t>(segment) >= perSegment_.size() ||
               perSegment_[static_cast<size_t>(segment)] == 0;
    }
    std::vector<RowIndex> rows_;
    std::vector<std::int32_t> segments_;
    std::vector<unsigned char> entries_;
    size_t count_ = 0;
    std::vector<std::int32_t> perSegment_; // held entries of each segment
    std::vector<unsigned char> stretch_;   // a segment's entries read, changed and written back
};

} // namespace vantor::store_detail
