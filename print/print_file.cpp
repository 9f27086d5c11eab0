// Printing the edited file: every row, or the marked block's rows, under a header of the
// file's path; in NC Mode the rows as the view lays them out.
#include "platform/status_line.h"
#include "print/print.h"
#include "print/print_internal.h"
#include "print/utf8_text.h"
#include "store/paths.h"
#include "view/view.h"

#include <cstring>
#include <string_view>

namespace vantor {

using print_detail::PrintJobLine;

RowRange PrintRowRange(bool selection) {
    if (selection && View.BlockStart.IsSet())
        return UtilityRowRange();
    RowRange all;
    all.first = 0;
    all.end = Store.LastRow + 1; // the empty final row is printed as an empty line
    return all;
}

int PrintFile(WindowId owner) {
    PrintDialogRequest request;
    request.pdfFile = print_detail::ProposedPdfFile(Store.CurrentFile);
    request.selectionOffered = View.BlockMarking && View.BlockStart.IsSet();
    request.selectionChosen = request.selectionOffered;
    PrintDialogResult choice = Plat().RunPrintDialog(request);
    if (!choice.chosen)
        return 1;
    CursorKind previous = BeginWaitCursor();
    int result = PrintRows(owner, PrintRowRange(choice.selection));
    EndWaitCursor(previous);
    return result;
}

namespace {

// Whether the rows of the open file are read as UTF-8: the view's reading of the file.
bool RowsAreUtf8() { return View.Encoding == TextEncoding::Utf8; }

// One row as printed: its text, in NC Mode in the NC layout, as UTF-8.
bool PrintStoredRow(RowIndex row) {
    static std::string line; // kept: no allocation per row
    // A copy: the text ReadRowText gives stays the store's only until its next call.
    char work[kLineBufferSize];
    std::string_view text = ReadRowText(row).Text;
    if (View.NcMode)
        text = std::string_view(work, static_cast<size_t>(NcLayoutText(text, work)));
    line.clear();
    AppendAsUtf8(line, text, Printing.RowsUtf8);
    return PrintJobLine(kRowPoints, line.c_str());
}

// The header and the rows, once to count the pages and once to print them.
bool PrintPass(RowRange range) {
    bool ok = print_detail::PrintJobPathLine(kHeaderPoints, Store.CurrentFile) &&
              PrintJobLine(kHeaderPoints, "");
    for (RowIndex row = range.first; ok && row < range.end; ++row) {
        MutablePrinting.CurrentRow = row;
        ok = PrintStoredRow(row);
        if (row % print_detail::kProgressEvery == 0)
            ShowProgressRow(row);
        // Waiting messages may paint rows, which reads them: only after the row is printed.
        if (!PrintAbortCheck())
            break;
    }
    return ok;
}

} // namespace

int PrintRows(WindowId owner, RowRange range) {
    MutablePrinting.DocumentName = Store.CurrentFile;
    MutablePrinting.FirstRow = range.first;
    MutablePrinting.LastRow = range.end - 1;
    MutablePrinting.FooterPoints = kRowPoints;
    MutablePrinting.RowsUtf8 = RowsAreUtf8();
    if (!StartPrintJob(owner))
        return 0;
    bool ok = PrintPass(range);
    if (ok && !Printing.Aborted) {
        print_detail::BeginPrintingPass();
        ok = PrintPass(range);
    }
    if (owner != 0)
        ShowCaretPosition();
    if (!ok) {
        print_detail::DropJob();
        return 0;
    }
    return EndPrintJob();
}

int PrintRowsToPdf(const std::string &pdfFile, RowRange range) {
    MutablePrinting.PdfFile = pdfFile;
    int result = PrintRows(0, range);
    MutablePrinting.PdfFile.clear();
    return result && !Printing.Aborted;
}

} // namespace vantor
