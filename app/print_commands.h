// The File menu's Print command, and printing from the command line without a window.
#pragma once

#include "platform/messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// vantor --print FILE --pdf OUT.pdf [--nc-layout] [--rows FIRST-LAST]
struct PrintRequest {
    std::string file;
    std::string pdfFile;
    bool ncLayout = false;
    std::int32_t firstRow = 0, lastRow = 0; // counted from 1 as the editor shows them; 0: all
};

// Reads the words after --print; returns what is wrong with them, empty when nothing.
std::string ParsePrintArguments(const std::vector<std::string> &words, PrintRequest *request);

// vantor --print-compare FILE2 FILE1 --pdf OUT.pdf [--differences-only] [--look-ahead N]
// [--ignore-spaces]
struct PrintCompareRequest {
    std::string file2, file1;
    std::string pdfFile;
    bool differencesOnly = false;
    int lookAhead = 0; // 0: the fewest changes; 1 to 99: the look-ahead
    bool ignoreSpaces = false;
};

// Reads the words after --print-compare; returns what is wrong with them, empty when nothing.
std::string ParsePrintCompareArguments(const std::vector<std::string> &words,
                                       PrintCompareRequest *request);

void CommandPrint(WindowId window);
// Prints as the Print command would, into a PDF file: the exit code, 0 when the PDF was
// written, 2 (with a message on standard error) when it was not.
int RunPrintRequest(const PrintRequest &request);
// Compares the files and prints the report as PRINT RESULTS would, into a PDF file: 0 when
// the PDF was written (also for identical files), 2 with a message when it was not.
int RunPrintCompareRequest(const PrintCompareRequest &request);

} // namespace vantor
