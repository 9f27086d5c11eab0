// The line store: the edited file stays on disk; every row is one 8-byte index entry in a
// list of segments (stretches of the loaded file, or segment files for those that changed);
// changed text is appended to the change file. A row's text is read and written by value
// (ReadRowText, WriteRowText); the row being typed is held above, in the view's edit buffer.
// File formats: store/FORMATS.md. Layer: uses platform/ and resources/ only.
#pragma once

#include "base/owned_state.h"
#include "base/progress.h"
#include "base/status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

using RowIndex = std::int32_t; // 0-based row of the store

constexpr int kLineBufferSize = 256; // an edited row's text and its NUL
constexpr int kMaxReadLength = 254;  // a row read from a file yields at most this many characters
constexpr int kRowsPerLoadSegment = 5000;
// A segment that grows beyond this many entries (inserts, pastes) is split into segments of
// kRowsPerLoadSegment, so no rewrite ever touches more than this many entries.
constexpr int kMaxSegmentRows = 2 * kRowsPerLoadSegment;

// A segment's entries are in its segment file, or (InFile, a segment unchanged since its file
// was loaded or saved) nowhere but in the loaded file itself: its rows are then that file's
// rows from byte FileOffset on, each after the LF or NUL that ends the one before, up to
// FileEnd. Such a segment gets a file of its own when it first changes.
struct Segment {
    bool IsOpen = false;
    int Handle = -1;            // file descriptor while open
    std::uint64_t LastUsed = 0; // when its open file was used last (SegmentUseClock)
    RowIndex FirstRow = 0;
    std::string Name; // file name in WorkDir; empty until first needed
    bool InFile = false;
    std::uint64_t FileOffset = 0;
    std::uint64_t FileEnd = 0;
};

// A file as the editor last saw it: which file it is (device and inode) and what it held
// then (size and modification time).
struct FileIdentity {
    bool Exists = false;
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    bool operator==(const FileIdentity &) const = default;
    bool SameFile(const FileIdentity &o) const {
        return Exists && o.Exists && Device == o.Device && Inode == o.Inode;
    }
};

struct MergeBackupState {
    bool Set = false;
    std::string File;       // the loaded file's path
    std::string BackupPath; // the copy of the file as it was before the first merge
};

struct StoreState {
    // Where this instance keeps its work files (set at start-up), and whether the file is
    // opened view-only.
    std::string WorkDir;
    std::string InstanceTag;
    std::string ChangeFilePath;
    std::int16_t ViewOnly = 0;        // no editing: started view-only, or the file is read-only
    std::int16_t StartedViewOnly = 0; // started view-only: every file opens view-only
    bool ViewOnlyForFile = false;     // ViewOnly was set because the file is read-only

    RowIndex LastRow = 0;
    // The row being typed: its text is in the view's edit buffer (PendingText) until the
    // caret leaves it, and it is written before a command or a scroll.
    RowIndex PendingRow = -1;
    std::int16_t Modified = 0;
    std::int16_t FileOpen = 0;
    bool LfOnly = true; // this platform's own line end until a file says otherwise
    // The loaded file's bytes are valid UTF-8 (found by the load; a file loaded from the
    // index its own save wrote keeps the answer of the load before).
    bool LoadedUtf8 = true;
    std::string CurrentFile;
    std::string CurrentFileDir;
    std::string WorkingCopyPath;
    std::string MergeSourcePath;
    MergeBackupState MergeBackup;

    std::vector<Segment> Segments = std::vector<Segment>(1); // grows as needed
    int SegmentCount = 1;
    // The caches of LocateRow and the segment files: the segment it found last (the next
    // row is looked for there first) and the segments whose files are open, a few (the one
    // used longest ago is closed first, by its LastUsed).
    int LocatedSegment = 0;
    std::vector<int> OpenSegments;
    std::uint64_t SegmentUseClock = 0;
    size_t MostOpenSegments = 0; // a quarter of the files the process may open; 0: not known

    // The loaded file, open behind the rows (read only through it); the change file is the
    // store's own (ChangeFile, store/change_file_internal.h).
    int LoadedFd = -1;
    // The loaded file as it was loaded, and the file its path names as the user last saw or
    // accepted it: another program may rename a new version over it, or write into it.
    FileIdentity LoadedIdentity;
    FileIdentity PathIdentity;
    bool WorkFileErrorShown = false;
    // A work-file write failed where nothing could be put back: the rows may no longer be
    // what the user saw, so they are not saved over the file (Save As still works).
    bool IndexDamaged = false;
    // Counts the changes of the index, for the journal to see what it has not told yet.
    std::uint64_t ChangeCount = 0;
    // The lowest row any row operation touched since ForgetChangedRows (0 after a new
    // index), for a reader that brings a picture of the rows up to date from there on.
    RowIndex LowestChangedRow = 0;
    // Segment files of the previous load, written over by the next one: making and
    // deleting thousands of files costs more than reading the file being loaded.
    std::vector<std::string> SpareSegmentNames;
};

namespace store_detail {
struct Owner;
}
template <> StoreState OwnedState<StoreState, store_detail::Owner>::state_;
// Read-only outside store/: only the store's own sources write it (MutableStore in
// store/store_internal.h, a header no other folder sees); the others call its functions.
inline constexpr const StoreState &Store = OwnedState<StoreState, store_detail::Owner>::State;

// Puts the store back to its state at process start (tests).
void ResetStoreState();

// ---- what the layers above decide for the store (store_setup.cpp) -----------------------
// Where this instance keeps its work files, and the tag that names them. A directory of this
// user's alone is held open from now on (HoldWorkDirectory), its files reached through it.
void UseWorkDirectory(const std::string &dir, const std::string &instanceTag);
// Started view-only: every file opens view-only.
void StartViewOnly();
// As at start-up: no file open, no row pending, this platform's line end for a new file and
// no merge backup.
void StartWithNoFile();
// The file the next LoadFile loads; empty: none. FindCurrentFileDir follows it.
void ChooseCurrentFile(const std::string &path);
// The file the next MergeFile merges in.
void ChooseMergeFile(const std::string &path);
// The rows differ from the file on disk (a command that changed them), or the user's changes
// are saved or given up.
void MarkModified();
void ClearModified();
// No backup of a merge is kept for the file any more (the question about it was answered,
// or another file is loaded).
void ForgetMergeBackup();
// The working copy served its one use and is gone.
void ForgetWorkingCopy();
// The row being typed (the PendingRow rule); DropPendingRow: none, nothing written back.
void MarkRowPending(RowIndex row);
// Store.LowestChangedRow starts again: past every row.
void ForgetChangedRows();
void DropPendingRow();

// ---- notices --------------------------------------------------------------------------
// What failed in the store's own files while it worked, where no caller gets it back: a
// work file (told once per loaded file, and once for each edit it refuses), the undo
// history (once, and it ends), the rows before a save that could not be brought back, the
// journal (once).
struct StoreNotice {
    enum class About { WorkFile, UndoHistory, HistoryRestore, Journal };
    About Subject = About::WorkFile;
    Status Problem;
};
// The shell sets the hook at start-up and tells the user at once; while none is set the
// notices are kept until taken.
using StoreNoticeHook = void (*)(const StoreNotice &);
void SetStoreNoticeHook(StoreNoticeHook hook);
std::vector<StoreNotice> TakeStoreNotices();

// ---- rows -----------------------------------------------------------------------------
// One row as the store shows it. Text points into a buffer of the store: it stays valid until
// the next call into the store, and a NUL follows it there.
struct RowText {
    std::string_view Text;  // without its line end
    char Type = 'B';        // 'O' a row of the loaded file, 'C' a changed row, 'B' blank
    bool LineEnded = false; // a line end (or NUL) followed the text
    // The row is longer than kMaxReadLength: Text is only its start, so text edits of the row
    // are refused (whole-row operations keep it whole).
    bool Overlong = false;
};
RowText ReadRowText(RowIndex row);
// When row begins a run of rows unchanged since the load (a segment the loaded file still
// describes), puts the file's bytes of them (their texts and line ends) into bytes and
// returns the row after the run; otherwise returns row (read its rows one at a time).
RowIndex ReadLoadedRows(RowIndex row, std::vector<char> &bytes);
// Each operation that changes rows either does all of it or, when a work file cannot be
// written, nothing (a StoreNotice says why) and returns false.
// Writes text (up to a NUL or LF) as the row's text. Writing back the start ReadRowText
// showed of an overlong row changes nothing: the row keeps all of its text.
bool WriteRowText(RowIndex row, std::string_view text);
bool InsertBlankRows(RowIndex row, RowIndex n);
bool DeleteRows(RowIndex row, RowIndex n);
bool SplitRow(RowIndex row, int column);
// Joins row+1 onto row; false when refused (a part overlong, or the joined row too long) or at
// the final row.
bool JoinRows(RowIndex row);
bool EnsureFinalRow(bool force);
// Where a row's index entry is: its segment and its byte offset in the segment's entries.
struct RowLocation {
    int Segment = 0;
    std::int64_t Offset = 0;
};
RowLocation LocateRow(RowIndex row);
void ResetStore();
void CloseStore();
// The PendingRow rule: writes the pending row back; before a menu command (beforeCommand)
// a typed final row is then split at its end so that an empty final row follows it.
void WritePendingRow(bool beforeCommand);
// The text of the pending row is held by the layer that edits it (the view's edit buffer of
// the caret row); the store asks for it when it writes the pending row or journals it.
using PendingTextSource = std::string_view (*)();
// Returns the source set before.
PendingTextSource SetPendingTextSource(PendingTextSource source);
// The pending row's text as typed so far (empty when no source is set).
std::string_view PendingText();
// Whether the row holds no text (reads no text).
bool RowIsEmpty(RowIndex row);

// The rows of the segment that holds `row` (FirstRow to LastRow) and, when none of them has
// changed since the file was loaded or saved (Unchanged), the loaded file's bytes they stand
// for: FileOffset up to FileEnd, each row after the LF or NUL that ends the one before. A
// search reads many rows at once through it; it changes nothing. When Unchanged and
// capacity > 0, up to `capacity` bytes from FileOffset + from on are read into `to`: Read says
// how many (-1 when the read failed).
struct LoadedStretch {
    RowIndex FirstRow = 0, LastRow = -1;
    bool Unchanged = false;
    std::uint64_t FileOffset = 0, FileEnd = 0;
    std::int64_t Read = 0;
};
LoadedStretch ReadLoadedStretch(RowIndex row, std::uint64_t from = 0, char *to = nullptr,
                                size_t capacity = 0);

// ---- files ----------------------------------------------------------------------------
// Each operation on files returns what failed, the path and why (Status); the store tells
// the user nothing: the caller does.

// What a file holding NUL bytes is to become.
enum class NulAnswer { Keep, Strip, Cancel };
struct LoadOptions {
    // Asked when the file holds NUL bytes (once per file opened: a reload of the same file
    // after a save asks nothing); Strip takes them out of the file itself, Cancel loads
    // nothing. Not set: they are kept.
    std::function<NulAnswer(const std::string &path)> AskAboutNulls;
    // Told what the load met and went on past: the NULs that could not be stripped (Write),
    // a file opened view-only because it can only be read (ReadOnly).
    std::function<void(const Status &)> Note;
    Progress progress;
    // Opened view-only whatever the file's mode (a later start asked for it so).
    bool ViewOnly = false;
};
// Builds the store from CurrentFile. On failure (Open: the path, and why when known)
// nothing is loaded and CurrentFile is empty; Cancelled when the NUL question was cancelled.
Status LoadFile(const LoadOptions &options = {});
// Probes CurrentFile for NUL bytes (and takes its line-end style from its start); with
// NULs, asks AskAboutNulls and strips them when it answers Strip; a failed strip goes to
// Note. Returns the answer (Keep when nothing was asked).
NulAnswer CheckForNulls(const LoadOptions &options = {});
// Writes source without its NUL bytes to target, then deletes source.
Status StripNulls(const std::string &source, const std::string &target);
// Puts source in target's place (renamed, or copied across file systems), then deletes it.
Status MoveFileContents(const std::string &source, const std::string &target);
// Writers: on failure (Refused: the reason; Write: what the system said; NoFile: nothing
// loaded, nothing to tell) the target is as it was and Modified stays set. Path: the file
// that was not saved.
Status SaveFile(const Progress &progress = {});
Status SaveFileAs(const std::string &path);
// Whether path may be written as a new output: Refused when it is a link that is not this
// user's or that names another user's file, or when it names what is not a regular file
// (a link planted in a shared folder must not choose what is replaced).
Status CheckOutputPath(const std::string &path);
// Writes the working copy for the compare and gives its path; Path of a failure: the
// loaded file.
Status SaveWorkingCopy(std::string *copyPath, const Progress &progress = {});
// Merges the chosen file in before row atRow (the caret's row). Open: the merged file
// could not be opened; Refused: nothing was tried; Write: the merge failed, the file is
// unchanged. Path: the file concerned.
Status MergeFile(RowIndex atRow);
// Path of a failure: the file that could not be put back; its reason says where the earlier
// text is kept.
Status RestoreMergeBackup();
// How the reason of a failed write in place goes on when the file could not even be put back
// as it was (then the file is no longer unchanged).
inline constexpr const char *kNotPutBackReason = ". It could not be put back as it was";

// What another program did to the loaded file since it was loaded (or last accepted).
enum class DiskChange {
    None,
    Replaced,       // the path names another file now (a new version renamed over it)
    Removed,        // the path names nothing
    ChangedInPlace, // the loaded file itself was written: unedited rows are no longer known
};
DiskChange CheckLoadedFile();
// The user keeps their version: the file the path names now is taken as seen.
void AcceptFileOnDisk();
FileIdentity IdentityOfPath(const std::string &path);
FileIdentity IdentityOfFd(int fd);
// Writes the rows the user changed or inserted, in order, to a new file `path` (what the
// editor still holds for certain once the loaded file was changed in place).
Status SaveEditedRowsAs(const std::string &path);
void FindCurrentFileDir();

} // namespace vantor
