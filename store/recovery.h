// Giving back the edits of an editor that ended unexpectedly (killed, crashed, the machine
// lost power), from its work files as its journal names them.
#pragma once

#include "store/journal.h"

#include <string>
#include <vector>

namespace vantor {

// The journals in WorkDir of editors that no longer run, ours left out, oldest first. A
// journal that cannot be read and is older than a minute comes as one without a file.
std::vector<JournalRecord> FindEndedEditors();

// Whether the save the editor was making when it ended had already put the new file in place.
bool SaveWentThrough(const JournalRecord &record);
// A file the editor was writing in place when it ended gets its bytes back from the copy in
// the work directory; true when it did.
bool PutBackInPlaceCopy(const JournalRecord &record);
// Deletes the temporary files an unfinished save of the editor left beside the file; returns
// how many.
int RemoveStrayTemporaryFiles(const JournalRecord &record);
// Whether the file on disk is still the one the edits were made on. afterPutBack: its time
// changed when its bytes were put back.
bool IsTheEditedFile(const JournalRecord &record, bool afterPutBack);

// The loaded store, just loaded from the edited file, gets the editor's rows (text of changed
// rows copied into this editor's change file) and its row being typed, and is marked
// modified; its undo history begins empty. A failure (Read, with the reason) when the work
// files do not hold what the journal says (the store is then as loaded).
Status RecoverEditedStore(const JournalRecord &record);
// Writes the rows the editor had changed or inserted, in order, to a new file `path`: what
// is left of the edits once the file itself changed. A failure: Write, Path `path`.
Status SaveRecoveredRowsAs(const JournalRecord &record, const std::string &path);
// Deletes every work file of the editor, its journal last.
void RemoveEndedEditorFiles(const std::string &tag);

} // namespace vantor
