// The store's state as the layers above set it: each change is one function named for it.
#include "store/file_io.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <cstdint>

namespace vantor {

void UseWorkDirectory(const std::string &dir, const std::string &instanceTag) {
    MutableStore.WorkDir = dir;
    MutableStore.InstanceTag = instanceTag;
    MutableStore.ChangeFilePath = JoinPath(dir, instanceTag + "chng.txt");
    HoldWorkDirectory(dir);
}

void StartViewOnly() { MutableStore.ViewOnly = MutableStore.StartedViewOnly = 1; }

void StartWithNoFile() {
    MutableStore.FileOpen = 0;
    MutableStore.PendingRow = -1;
    MutableStore.LfOnly = true;
    MutableStore.MergeBackup = MergeBackupState();
}

void ChooseCurrentFile(const std::string &path) { MutableStore.CurrentFile = path; }

void ChooseMergeFile(const std::string &path) { MutableStore.MergeSourcePath = path; }

void MarkModified() { MutableStore.Modified = 1; }

void ClearModified() { MutableStore.Modified = 0; }

void ForgetMergeBackup() { MutableStore.MergeBackup = MergeBackupState(); }

void ForgetWorkingCopy() { MutableStore.WorkingCopyPath.clear(); }

void MarkRowPending(RowIndex row) { MutableStore.PendingRow = row; }

void DropPendingRow() { MutableStore.PendingRow = -1; }

void ForgetChangedRows() { MutableStore.LowestChangedRow = INT32_MAX; }

} // namespace vantor
