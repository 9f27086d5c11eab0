// What the print jobs share inside print/.
#pragma once

#include "print/print.h"

#include <string>

namespace vantor {
// Printing's state as its own sources write it; Printing is the same object, read-only.
extern PrintState MutablePrinting;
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
