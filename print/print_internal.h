// What the print jobs share inside print/.
#pragma once

#include "print/print.h"

#include <string>

namespace vantor {
// The one friend of the folder's state: its sources write it as MutablePrinting; every other
// folder reads it read-only as Printing.
namespace print_detail {
struct Owner {
    static constexpr PrintState &Printing = OwnedState<PrintState, Owner>::state_;
};
} // namespace print_detail
inline constexpr PrintState &MutablePrinting = print_detail::Owner::Printing;
} // namespace vantor

namespace vantor::print_detail {

// The PDF file the print dialog proposes for a document: beside it, its extension ".pdf".
std::string ProposedPdfFile(const std::string &document);

// Chooses the font of the next line and makes room for it: the page ends first (with its
// page number) when the line would pass the room above the foot. False when no font was made.
bool BeginJobLine(int points);
// BeginJobLine, then the line, counted on its page; a text longer than the line goes on over
// as many further lines as it needs, each begun with kContinuationMark.
bool PrintJobLine(int points, const char *text);
// A line that shows a path: its end when the whole path does not fit.
bool PrintJobPathLine(int points, const std::string &path);
// The counting pass is over: the job starts again at the top of its first page, and from now
// on its lines reach the printer.
void BeginPrintingPass();
// Drops a job that cannot go on: nothing of it is printed.
void DropJob();
// Every this many lines the row counter of the status line shows how far a job has come.
constexpr int kProgressEvery = 1000;

} // namespace vantor::print_detail
