// Compiled, not run, by the layer checks of tests/CMakeLists.txt with the include paths of
// app/: it reads every layer's state below it (which compiles), and with WRITE set it
// writes one of them, which must not compile.
#include "app/app.h"
#include "macros/macro_state.h"
#include "store/block_buffer.h"
#include "store/line_store.h"
#include "store/undo.h"
#include "view/view.h"
#if WRITE == 6
#include "store/store_internal.h" // the owner's writable state: not offered to app/
#endif

namespace vantor {

int ReadOrWriteAnotherLayersState() {
#if WRITE == 1
    Store.Modified = 1;
#elif WRITE == 2
    View.CurrentRow = 0;
#elif WRITE == 3
    Undo.Loading = true;
#elif WRITE == 4
    BlockBuffer.CutMarks.Clear();
#elif WRITE == 5
    Macros.MacroDir = "/tmp/";
#endif
    return Store.Modified + View.CurrentRow + (Undo.Loading ? 1 : 0) +
           (BlockBuffer.CutMarks.IsSet() ? 1 : 0) + static_cast<int>(Macros.MacroDir.size()) +
           App.MainWindow;
}

} // namespace vantor
