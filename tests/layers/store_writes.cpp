// Compiled, not run, by the layer checks of tests/CMakeLists.txt with the include paths of
// store/ and its internal header: a source of the store reads the undo history and the
// journal (which compiles), and with WRITE set it writes one of them, which must not compile:
// only undo.cpp and journal.cpp write them.
#include "store/journal.h"
#include "store/store_internal.h"
#include "store/undo.h"

namespace vantor {

int ReadOrWriteTheHistoryFromElsewhereInTheStore() {
#if WRITE == 1
    MutableUndo.Loading = true;
#elif WRITE == 2
    MutableJournal.RowsCopy.clear();
#elif WRITE == 3
    Undo.Loading = true;
#elif WRITE == 4
    Journal.RowsCopy.clear();
#endif
    MutableStore.Modified = Store.Modified; // the store's own state stays the store's to write
    return (Undo.Loading ? 1 : 0) + static_cast<int>(Journal.RowsCopy.size());
}

} // namespace vantor
