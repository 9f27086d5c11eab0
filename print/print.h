// Printing: the edited file (all rows or the marked block's rows) and the compare results,
// page by page, to the printer or PDF file chosen in the print dialog. A page holds as many
// lines as its printable height, and "Page N of M" at its foot; a row longer than the line goes
// on over the next lines, each begun with a mark.
// A small line-printing layer (start a job, choose a font, print a line, end a page, end the
// job) serves both jobs. Layer: uses view/ (block marks, NC layout) and what it links.
#pragma once

#include "base/owned_state.h"
#include "nc/nc_grammar.h"
#include "platform/platform.h"
#include "store/line_store.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vantor {

// Point sizes of the printed lines, in the system's fixed-pitch font.
constexpr int kHeaderPoints = 12;
constexpr int kRowPoints = 9;
constexpr int kComparePoints = 8;
// What begins each further line of a row too long for one (a right guillemet and a blank, in
// UTF-8 as every printed line).
constexpr const char *kContinuationMark = "\u00BB ";

struct PrintState {
    std::string DocumentName; // CurrentFile for the file, "Compare Results" for the results
    bool Aborted = false;     // set when the user closes the window while a job runs
    bool JobRunning = false;
    WindowId Owner = 0;     // the window that hears of a failure; 0: none (the command line)
    int PenX = 0, PenY = 0; // device units; y is the top of the last line printed
    PrinterFont CurrentFont;
    int CurrentPoints = 0; // 0: no font chosen since the job or the page began
    Rect PageArea;
    RowIndex FirstRow = 0, LastRow = -1, CurrentRow = 0;
    int LinesOnPage = 0;
    // The page number at each foot: the job is laid out once to count its pages (Counting:
    // nothing reaches the printer), then printed.
    int FooterPoints = kRowPoints;
    int FooterHeight = 0; // the room kept at the foot of each page, device units
    int PageNumber = 0, PageCount = 0;
    bool Counting = false;
    bool RowsUtf8 = false;            // the printed file's rows are UTF-8, else Latin-1
    std::int16_t DifferencesOnly = 0; // the choice of the Print Compare Results dialog
    std::string PdfFile; // not empty: the next job goes into this PDF file, with no dialog
    // Set by the compare: gives each line of the report (its number from 0 in the pass over
    // the report) the line numbers of its record.
    std::function<void(std::string &, std::int64_t)> NumberReportLine;
};

namespace print_detail {
struct Owner;
}
template <> PrintState OwnedState<PrintState, print_detail::Owner>::state_;
// Read-only outside print: only its own sources write it (MutablePrinting, print/print_internal.h).
inline constexpr const PrintState &Printing = OwnedState<PrintState, print_detail::Owner>::State;

void ResetPrintState();

// ---- the line-printing layer ----------------------------------------------------------
// Starts a document named Printing.DocumentName; 0 when none could be started (the reason
// has then been shown to the owner window).
int StartPrintJob(WindowId owner);
// Chooses the font of the next lines (points clamped to 4..72); 1 when a font was made.
int SelectPrintFont(int points);
// Moves one line down and prints the text (UTF-8) there, cut at the right margin.
void PrintNewLine(const char *text);
// How many characters of the current font a line holds.
int PrintColumns();
void EndPrintFont();
// Ends the page and starts the next one at its top left.
void NewPrintPage();
// Ends the document: 1 when it reached the printer or its PDF file in full. A job the user
// stopped is dropped and ends with 1.
int EndPrintJob();
void ReportDialogError(WindowId owner, int code);
// Lets waiting window messages through; 1 while the job has not been stopped.
int PrintAbortCheck();
// Whether a job runs now, and stopping it (from a close of the window while it prints).
bool PrintJobRunning();
void StopPrintJob();

// ---- the jobs --------------------------------------------------------------------------
// The Print command: the print dialog (the selection preselected while a block is marked),
// then the rows chosen there. 1 when printed or cancelled, 0 when the job failed.
int PrintFile(WindowId owner);
// The rows [range.first, range.end) of the loaded file, under a header of its path (its end
// when the whole path is longer than the line).
int PrintRows(WindowId owner, RowRange range);
// All rows, or the marked block's rows (none for a block inside one row).
RowRange PrintRowRange(bool selection);

// The Print Compare Results dialog (2100): 1 when the user confirmed it with OK, with the
// choice of "All" or "Differences Only" in Printing.DifferencesOnly.
int RunComparePrintDialog();
// Prints the compare report (lines ended by CR LF or LF) after the print dialog. 1 when
// printed or cancelled, 0 when the report cannot be read or the job failed (the caller shows
// "Cannot print compare results").
int PrintCompareResults(WindowId owner, const std::string &reportPath);
// The printing of the compare command and of the compare start: PrintCompareResults, and
// when it fails the message "Cannot print compare results" (caption "Print Error").
void CommandPrintCompareResults(WindowId owner, const std::string &reportPath);
// Has each line of the compare report given its line numbers as it is printed (the compare
// knows them), with the line's number from 0 in each pass over the report; nullptr for none.
void NumberReportLines(std::function<void(std::string &, std::int64_t)> numberer);
// The report's lines, read one at a time, as one document named "Compare Results".
int PrintReportFile(WindowId owner, const std::string &reportPath);

// Window-less jobs (the command line): into a PDF file, 1 when it was written whole; no file
// is left otherwise.
int PrintRowsToPdf(const std::string &pdfFile, RowRange range);
int PrintReportToPdf(const std::string &pdfFile, const std::string &reportPath);

} // namespace vantor
