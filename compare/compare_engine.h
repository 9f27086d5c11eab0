// The compare engine: sets file 1 (the edited program) against file 2 line by line, either
// greedily with a bounded look-ahead or with the fewest changes, and leaves one result record
// per result line. Records 0 to 3999
// are held in memory, the rest in the result file; the report file holds the results as text
// for printing. Both files are read on disk through two small windows, so files of any length
// compare in constant memory. File formats: compare/FORMATS.md.
//
// The engine knows nothing of windows or dialogs: the caller names the work files and gives a
// yield hook that the engine calls between lines, which lets pending window messages through
// (the dialog's counters and its Stop button) and answers whether to stop.
#pragma once

#include "base/owned_state.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

using FilePosition = std::uint64_t; // byte position in one of the compared files
using RecordIndex = std::int64_t;   // number of a result record, from 0; -1 for none

constexpr RecordIndex kTableRecords = 4000; // records held in memory; the rest in the result file
// Each file is read through a window of this many bytes. Any size keeps memory constant; with
// 4 KiB windows the reads took over half the time of comparing two large identical files.
constexpr int kWindowBytes = 64 * 1024;
constexpr int kDefaultLookAhead = 20;
constexpr int kMinLookAhead = 1;
constexpr int kMaxLookAhead = 99;
constexpr int kResultRecordBytes = 17;    // one record in the result file
constexpr int kResultZeroRecords = 25;    // zero records written at the start of the result file
constexpr int kResultBlockRecords = 4096; // records of the result file cached at once (two blocks)
constexpr int kReportTextBytes = 255;     // most of a line the report shows
constexpr int kReportHeadingColumns = 80;
constexpr int kReportPieceColumns = 35;
constexpr int kReportHalfColumns = 36;
constexpr int kReportLineBytes = 82; // longest report line (the heading) with its CR LF

// Kinds of record.
constexpr char kSame = 'S';     // the two lines are the same
constexpr char kModified = 'M'; // the two lines differ
constexpr char kDeleted = 'D';  // a line of file 1 with no counterpart in file 2
constexpr char kInserted = 'I'; // a line of file 2 with no counterpart in file 1

struct CompareRecord {
    char Kind = 0;           // one of the kinds above; 0 while undecided
    FilePosition StartA = 0; // first byte of the record's file 1 line
    FilePosition StartB = 0; // first byte of the record's file 2 line
};

enum class RecordField { Kind, StartA, StartB };

// The files of one compare: the two compared files and the engine's three work files, which
// the caller places (InstanceTag + "tmpx.twr", InstanceTag + "tmdx.pnt" and InstanceTag +
// "tmhx.hsh" in WorkDir).
struct CompareFiles {
    std::string File1;
    std::string File2;
    std::string ResultFile;
    std::string ReportFile;
    std::string HashFile; // the hashes of the lines, for the fewest-changes method
};

CompareFiles MakeCompareFiles(const std::string &file1, const std::string &file2,
                              const std::string &workDir, const std::string &instanceTag);

// Called before every line of work; returns true to stop the compare (the dialog's Stop).
using CompareYield = std::function<bool()>;

// One file's view: kWindowBytes of the file from Start.
struct ByteWindow {
    int Handle = -1;
    FilePosition Start = 0;
    bool Loaded = false;
    std::vector<unsigned char> Bytes; // kWindowBytes once loaded
};

// Records from kTableRecords on, kResultBlockRecords at a time, written back when displaced.
struct ResultBlock {
    RecordIndex First = -1; // first record held; -1 when empty
    // Records First + DirtyLow .. First + DirtyHigh are not yet in the result file.
    RecordIndex DirtyLow = kResultBlockRecords;
    RecordIndex DirtyHigh = -1;
    std::vector<CompareRecord> Records;
};

// A piece of one compared file, kept for reading the texts of records in order.
struct TextCache {
    FilePosition Start = 0;
    std::vector<char> Bytes;
};

struct CompareState {
    // Counters shown while the compare runs; each record counts once, under its final kind.
    std::int64_t Matches = 0, Mods = 0, Inserts = 0, Deletes = 0;

    int LookAhead = kDefaultLookAhead;
    bool IgnoreSpaces = false;
    bool LastEqual = true; // result of the last line comparison
    bool EndA = false, EndB = false;
    std::int64_t LastA = -1, LastB = -1; // position of each file's last byte (-1: empty)
    RecordIndex i = 0;                   // record being decided
    RecordIndex j = 0;                   // first record not yet final
    RecordIndex d = 0;                   // records in the open gap (i - j)
    RecordIndex LastRecord = -1;
    RecordIndex LastRecordA = -1, LastRecordB = -1; // last records carrying a line of file 1, 2
    bool Stopped = false;                           // the yield hook asked to stop
    bool FewestChanges = false; // the records come from the fewest-changes method
    // The bits of the line hashes the fewest-changes method keeps: all of them; fewer only to
    // make different lines share a hash on purpose.
    std::uint64_t HashMask = ~std::uint64_t{0};

    CompareFiles Files;
    ByteWindow WindowA, WindowB;
    int ResultHandle = -1;
    std::vector<CompareRecord> Table = std::vector<CompareRecord>(kTableRecords);
    ResultBlock Blocks[2];
    int HotBlock = 0; // the block used last
    CompareYield Yield;

    // Trouble: the first file that could not be opened, read or written, and why.
    bool Failed = false;
    std::string FailedFile;
    std::string FailedReason;

    // Texts of the records' lines are read through one buffer per file.
    TextCache TextA, TextB;

    // Reading the report file line by line.
    int ReportHandle = -1;
    FilePosition ReportPosition = 0;
    FilePosition ReportSize = 0;
    TextCache ReportCache;
};

namespace compare_detail {
struct Owner;
}
template <> CompareState OwnedState<CompareState, compare_detail::Owner>::state_;
// Read-only outside compare: only its own sources write it (MutableCompare,
// compare/compare_internal.h).
inline constexpr const CompareState &Compare =
    OwnedState<CompareState, compare_detail::Owner>::State;

// Closes every file and puts the engine back to its state at process start (tests).
void ResetCompareState();

// Compares files.File1 with files.File2. Returns 0 when the compare ran (also when stopped),
// -1 when a file could not be opened, read or written (FailedFile, FailedReason say which).
// Both files and the result file stay open for the results and the report until
// CloseCompareFiles.
int RunCompare(const CompareFiles &files, int lookAhead, bool ignoreSpaces,
               CompareYield yield = {});
// The fewest-changes method: the same records as RunCompare, paired by a minimal edit script
// (the most lines left unchanged), found over hashes of the lines in files.HashFile with
// memory that does not grow with the files. Lines with equal hashes are compared on their
// bytes before they are taken as the same. Returns as RunCompare does.
int RunFewestChanges(const CompareFiles &files, bool ignoreSpaces, CompareYield yield = {});
void CloseCompareFiles();

// Compares the file 1 line of record a with the file 2 line of record b; sets LastEqual and
// the starts of the following lines (StartA of record a + 1, StartB of record b + 1).
bool CompareLines(RecordIndex a, RecordIndex b);

// Record access: memory below kTableRecords, the result file from there on. Setting a
// record's kind also counts it under that kind (and no longer under a kind it had).
void PutRecord(RecordIndex k, RecordField field, const CompareRecord &value);
CompareRecord GetRecord(RecordIndex k);

// No record of kind 'M', 'I' or 'D'.
bool FilesIdentical();

// The text of record k's line in file 1 (file == 1) or file 2 (file == 2): at most maxBytes
// bytes, up to the line end (a CR or LF). Empty when the record carries no line of that file.
std::string RecordText(RecordIndex k, int file, int maxBytes);
// The same text as a view, valid until that file's next text is read.
std::string_view RecordTextView(RecordIndex k, int file, int maxBytes);

// The next record after `from` (step 1) or before it (step -1) whose kind is not 'S', or -1.
RecordIndex FindDifference(RecordIndex from, int step);

// Writes the report file (all records, or only those not of kind 'S'); returns the number of
// lines written, or -1 when it could not be written (FailedFile, FailedReason).
std::int64_t WriteReport(bool differencesOnly);
// The lines of a record in the report, without line ends.
std::vector<std::string> ReportLines(RecordIndex k);
// Appends the lines of record k, each ended by lineEnd, to out; returns how many.
std::int64_t AppendReportLines(RecordIndex k, const char *lineEnd, std::string &out);
// The report's lines, each ended by lineEnd, handed to write in large pieces (false from write
// stops it); returns the number of lines, or -1 when write failed.
std::int64_t StreamReport(bool differencesOnly, const char *lineEnd,
                          const std::function<bool(std::string_view)> &write);
std::string ReportHeading();

// Opens the report file for ReadReportLine: 0, or -1 (FailedFile, FailedReason).
int OpenReport();
// Reads the next report line into buffer (without its line end); returns the position after
// it, or -1 on a read error. The report has ended when the position reaches ReportSize.
std::int64_t ReadReportLine(std::string &buffer);
void CloseReport();

} // namespace vantor
