// The line store: the edited file stays on disk; every row is one 8-byte index entry in a
// list of segments (stretches of the loaded file, or slots of the index file for those that
// changed); changed text is appended to the change file. One shared LineBuffer
// carries the text of one row between the store and the rest of the editor.
// File formats: store/FORMATS.md. Layer: uses platform/ and resources/ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

using RowIndex = std::int32_t; // 0-based row of the store

constexpr int kLineBufferSize = 256;
constexpr int kMaxReadLength = 254;   // a row read from a file yields at most this many characters
constexpr int kRowsPerLoadSegment = 5000;
// A segment that grows beyond this many entries (inserts, pastes) is split into segments of
// kRowsPerLoadSegment, so no rewrite ever touches more than this many entries.
constexpr int kMaxSegmentRows = 2 * kRowsPerLoadSegment;

// Where a segment's entries are: in slot `Slot` of the index file, or (Slot -1, a segment
// unchanged since its file was loaded or saved) nowhere but in the loaded file itself: its
// rows are then that file's rows from byte FileOffset on, each after the LF or NUL that ends
// the one before, up to FileEnd.
struct Segment {
    RowIndex FirstRow = 0;
    std::int32_t Slot = -1;
    std::uint64_t FileOffset = 0;
    std::uint64_t FileEnd = 0;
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

    char LineBuffer[kLineBufferSize] = {};
    RowIndex LastRow = 0;
    char RowType = 'B';
    bool LineEnded = false;
    // Set by ReadRow when the row's text is longer than kMaxReadLength: LineBuffer holds only
    // its start, so text edits of the row are refused (whole-row operations keep it whole).
    bool RowOverlong = false;
    RowIndex PendingRow = -1;
    std::int16_t Modified = 0;
    std::int16_t FileOpen = 0;
    bool LfOnly = true; // this platform's own line end until a file says otherwise
    std::string CurrentFile;
    std::string CurrentFileDir;
    std::string WorkingCopyPath;
    std::string MergeSourcePath;
    MergeBackupState MergeBackup;

    std::vector<Segment> Segments = std::vector<Segment>(1); // grows as needed
    int SegmentCount = 1;
    int CurrentSegment = 0;

    // The open files behind the rows: the loaded file (read only through it) and the
    // change file, which only grows while a file stays loaded.
    int LoadedFd = -1;
    int ChangeFd = -1;
    std::uint64_t ChangeEnd = 0;
    // The row ReadRow read last and, when it was overlong, the start it showed: writing that
    // same start back keeps the row whole.
    RowIndex LastReadRow = -1;
    char OverlongShown[kLineBufferSize] = {};
    bool WorkFileErrorShown = false;
    // The index file: the slots of the segments that changed since loading.
    int IndexFd = -1;
};

extern StoreState Store;

// Puts the store back to its state at process start (tests).
void ResetStoreState();

// ---- rows -----------------------------------------------------------------------------
char ReadRow(RowIndex row);
void WriteRow(RowIndex row);
void InsertBlankRows(RowIndex row, RowIndex n);
void DeleteRows(RowIndex row, RowIndex n);
void SplitRow(RowIndex row, int column);
// Joins row+1 onto row (whose text is in LineBuffer); false when refused or at the final row.
bool JoinRows(RowIndex row);
void EnsureFinalRow(bool force);
std::int64_t LocateRow(RowIndex row);
void ResetStore();
void CloseStore();
// The PendingRow rule: writes the pending row back; before a menu command (beforeCommand)
// a typed final row is then split at its end so that an empty final row follows it.
void WritePendingRow(bool beforeCommand);
// Whether the row holds no text (reads no LineBuffer).
bool RowIsEmpty(RowIndex row);
// Length of the text in LineBuffer.
int LineLength();
void SetLineBuffer(const char* text);

// ---- files ----------------------------------------------------------------------------
// Builds the store from CurrentFile. askAboutNulls: offer to strip NUL bytes (once per file
// opened; a reload of the same file after a save keeps the answer).
void LoadFile(bool askAboutNulls = true);
int CheckForNulls(bool ask = true);
int StripNulls(const std::string& source, const std::string& target);
int MoveFileContents(const std::string& source, const std::string& target);
// Writers return 0 on success, -1 when the file could not be written; on failure the target
// is as it was, the user has been told, and Modified stays set.
int SaveFile();
int SaveFileAs(const std::string& path);
// Returns the working copy's path, or empty when it could not be written.
std::string SaveWorkingCopy();
// Merges the chosen file in before row atRow (the caret's row).
int MergeFile(RowIndex atRow);
void RestoreMergeBackup();
int AskSaveChanges();
void FindCurrentFileDir();

} // namespace vantor
