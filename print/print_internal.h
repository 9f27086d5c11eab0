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

// Chooses the font of the next line and makes room for it: the page ends first when it holds
// its lines already or the line would pass the printable bottom. False when no font was made.
bool BeginJobLine(int points);
// BeginJobLine, then the line, counted on its page.
bool PrintJobLine(int points, const char *text);
// Drops a job that cannot go on: nothing of it is printed.
void DropJob();
// Every this many lines the row counter of the status line shows how far a job has come.
constexpr int kProgressEvery = 1000;

} // namespace vantor::print_detail
