// Any bytes read as a macro file without reading past the buffer, and replay as input
// messages only: the program stays open, every row stays readable and within its length.
#include "tests/fuzz/fuzz_targets.h"

#include "app/main_window.h"
#include "macros/macros.h"
#include "macros/macros_internal.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "view/view.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace vantor::fuzz {

int FuzzMacroFile(const std::uint8_t *data, std::size_t size) {
    const std::string dir = ScratchDir();
    SetMainWindowProc(MainWndProc);
    ResetStoreState();
    ResetViewState();
    ResetMacroState();
    MutableStore.WorkDir = JoinPath(dir, "work");
    MutableStore.InstanceTag = "Fuzz";
    MutableStore.ChangeFilePath = JoinPath(MutableStore.WorkDir, "Fuzzchng.txt");
    MutableMacros.MacroDir = JoinPath(dir, "MACROS") + "/";
    ::mkdir(Macros.MacroDir.c_str(), 0700);
    WriteBytes(Macros.MacroDir + "MACRO.001", data, size);
    ScanMacros();
    int broken = Macros.MacroCount != 1 || Macros.MacroList[0].Name.size() > 33 ? 1 : 0;

    std::string program = "N10 G01 X1.5 Y2\nN20 G02 X3 (CUT)\n\nN30 M30\n";
    std::string path = JoinPath(dir, "macro.nc");
    WriteBytes(path, reinterpret_cast<const std::uint8_t *>(program.data()), program.size());
    MutableStore.CurrentFile = path;
    LoadFile();
    int present = size < 36 ? 0 : static_cast<int>(std::min<std::size_t>(999, (size - 36) / 12));
    if (ReadMacroFile(0) != 0 || Macros.MacroEventCount < 0 || Macros.MacroEventCount > present)
        broken = 1;
    ReplayMacro();
    if (!Store.FileOpen || Ui().Quit() || Store.PendingRow != -1)
        broken = 1;
    for (RowIndex row = 0; !broken && row <= Store.LastRow; ++row) {
        if (ReadRowText(row).Text.size() > kMaxReadLength)
            broken = 1;
    }
    CloseStore();
    Ui().ClearFailures();
    return broken;
}

} // namespace vantor::fuzz
