// The undo history's own buffers: what is appended to the history file and not yet written,
// and the item being gathered (undo.cpp).
#pragma once

#include "store/line_store.h"

#include <cstddef>
#include <vector>

namespace vantor::store_detail {

struct UndoHistoryBuffers {
    // Entries of one 'W' item at most, and of one piece read or written at a time.
    static constexpr RowIndex kRunEntries = 4096;
    static constexpr size_t kEntryBytes = 8;
    // Bytes appended to the history and not yet written: [End - used, End).
    struct HistoryBuffer {
        std::vector<unsigned char> Bytes = std::vector<unsigned char>(64 * 1024);
        size_t Used = 0;
    };
    // The 'W' item being gathered: entries of consecutive rows rewritten one after another.
    struct EntryRun {
        RowIndex First = 0;
        RowIndex Count = 0;
        std::vector<unsigned char> Before = std::vector<unsigned char>(kRunEntries * kEntryBytes);
        std::vector<unsigned char> After = std::vector<unsigned char>(kRunEntries * kEntryBytes);
    };
    HistoryBuffer Out;
    EntryRun Run;
    // A failure of the history was told (once, until the state is reset).
    bool FailureShown = false;
};

} // namespace vantor::store_detail
