// The journal: one small file per editor beside its work files (InstanceTag + "jrnl.vtj"),
// naming the loaded file, its identity and the store's segment list, so that the next start
// can give back the edits of an editor that died. Format: store/FORMATS.md.
//
// It is written at the next idle moment after an edit (a timer of the main window), never
// per keystroke, and flushed to disk at most once a second while edits arrive; what is
// written survives kill -9 at once. The row being typed goes into it as it is.
#pragma once

#include "base/owned_state.h"
#include "store/line_store.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

constexpr int kJournalTimer = 3;     // the main window's timer for the idle write
constexpr int kJournalDelayMs = 500; // an edit reaches the journal this soon
constexpr int kJournalSyncMs = 1000; // and the disk at most this often

struct JournalSegment {
    RowIndex FirstRow = 0;
    std::string Name; // empty: the segment is a stretch of the loaded file
    std::uint64_t FileOffset = 0, FileEnd = 0;
};

// What one journal says, as written or as read back.
struct JournalRecord {
    std::string Tag;
    std::uint64_t Sequence = 0;
    std::uint32_t OwnerPid = 0;
    std::uint64_t OwnerStart = 0; // the owner's start, in clock ticks after boot
    std::string BootId;
    std::int64_t WrittenAt = 0; // seconds since 1970
    bool FileLoaded = false;
    bool Modified = false;
    bool LfOnly = true;
    std::string File;
    FileIdentity Identity; // the loaded file as it was loaded
    std::uint64_t ChangeLength = 0;
    RowIndex LastRow = 0;
    std::vector<JournalSegment> Segments;
    RowIndex PendingRow = -1; // the row being typed, and its text
    std::string PendingText;
    std::string SaveTarget;  // a save of this path is on its way
    FileIdentity SaveTemp;   // the new file about to be renamed over it
    std::string InPlaceCopy; // the target is being written in place; its bytes are here
    // The unchanged rows lie in this copy in WorkDir of the file they were loaded from (no
    // longer the file at the path: an undo across a save); empty: in the file at the path.
    std::string RowsCopy;
    std::uint64_t RowsSize = 0; // the copy's length
};

struct JournalState {
    bool Active = false;
    std::string Path;
    std::uint64_t Sequence = 0;
    bool DescribesStore = false; // the journal on disk names the store's segment files
    bool TimerArmed = false;
    bool WrittenSinceSync = false;
    std::chrono::steady_clock::time_point LastSync{};
    // What the last write saw: the store's change count and the row being typed.
    std::uint64_t WrittenChanges = ~std::uint64_t{0};
    RowIndex WrittenPendingRow = -1;
    std::string WrittenPendingText;
    bool WrittenModified = false;
    // Segment files the store no longer uses, deleted once a journal without them is on disk;
    // work files written since the last flush to disk.
    std::vector<std::string> Retired;
    std::vector<std::string> Unsynced;
    // Segment files that a journal on disk names (the last one written and the last one
    // flushed), sorted: they are never written over, a change goes to a copy.
    std::vector<std::string> Named;
    std::vector<std::string> NamedFlushed;
    std::string SaveTarget;
    FileIdentity SaveTemp;
    std::string InPlaceCopy;
    // The copy of the loaded file the journal names while that file is not the one at the
    // path, and the file it copies.
    std::string RowsCopy;
    FileIdentity RowsCopyOf;
    bool FailureShown = false;
};

namespace store_detail {
struct Owner;
}
namespace store_detail {
struct JournalOwner; // defined in journal.cpp alone
}
template <> JournalState OwnedState<JournalState, store_detail::JournalOwner>::state_;
// Read-only outside journal.cpp, in the store too: the other sources go through its functions.
inline constexpr const JournalState &Journal =
    OwnedState<JournalState, store_detail::JournalOwner>::State;

void ResetJournalState();

std::vector<unsigned char> EncodeJournal(const JournalRecord &record);
// False when the bytes are no whole journal (cut short, damaged, or of another version).
bool DecodeJournal(const unsigned char *bytes, size_t size, JournalRecord *record);
std::string JournalName(const std::string &tag);
// Reads a journal that belongs to this user; false when it is none.
bool ReadJournalFile(const std::string &path, JournalRecord *record);
// Whether the editor that wrote the journal still runs (its process, since the same boot).
bool JournalOwnerRuns(const JournalRecord &record);

// Start-up: claims Store.InstanceTag by making its journal; a tag that another editor's files
// use is given up for a new one. False when no journal could be made (then none is kept).
bool StartJournal(std::string (*newTag)());
// Writes the store as it is now; sync: flushed to disk with the work files it names.
bool WriteJournalNow(bool sync);
// The idle timer.
void JournalTick();
// After each message: arms the idle timer when an edit is not in the journal yet.
void NoteJournalActivity();
// A clean exit: the journal goes with the work files.
void EndJournal();

// ---- hooks of the store ------------------------------------------------------------------
// A save of `target` begins: the next start finds its temporary file by the journal.
void JournalSaveBegins(const std::string &target);
// The new file is written and about to take the target's place.
void JournalSaveRenames(int tempFd);
void JournalSaveEnds();
// The target is written in place now; `copy` holds its bytes as they were.
void JournalInPlace(const std::string &copy);
// The store's segment files are about to be dropped or written over (a load, a close).
void JournalIndexGoes();
// A work file written that the next flush to disk must include.
void JournalFileWritten(const std::string &name);
// A segment file no entry uses any more.
void JournalRetire(const std::string &name);
// Whether a journal on disk names the work file: then it must not be written over.
bool JournalNames(const std::string &name);

} // namespace vantor
