#include "app/compare_commands.h"

#include "app/file_commands.h"
#include "app/store_messages.h"
#include "compare/ui/compare_dialogs.h"
#include "store/line_store.h"
#include "view/view.h"

#include <algorithm>
#include <unistd.h>

namespace vantor {

void CommandCompare(WindowId window) {
    if (!Store.FileOpen)
        return;
    std::string file1 = Store.CurrentFile;
    bool workingCopy = Store.Modified != 0;
    if (workingCopy) {
        Status written = SaveWorkingCopy(&file1, StatusLineProgress());
        ShowStoreMessage(WorkingCopyMessage(written));
        if (!written)
            return;
    }
    FileDialogResult chosen = RunOpenFileDialog("Open file ");
    if (chosen.chosen) {
        RunCompareSession(window, file1, chosen.path, Store.CurrentFile, chosen.path);
        // The caret on the row of the difference the screen showed last.
        if (CompareUi.LastShownRow >= 0)
            ShowFoundText(window,
                          static_cast<RowIndex>(
                              std::min<std::int64_t>(CompareUi.LastShownRow, Store.LastRow)),
                          0, 0);
        SetCaretVisible(true);
    }
    // The copy served this compare only.
    if (workingCopy) {
        ::unlink(file1.c_str());
        ForgetWorkingCopy();
    }
}

void RunCompareStart(WindowId window, const std::string &file1, const std::string &file2) {
    RunCompareSession(window, file1, file2, file1, file2);
}

} // namespace vantor
