// Printing the edited file: every row, or the marked block's rows, under a header of the
// file's full path; in NC Mode the rows as the view lays them out.
#include "platform/status_line.h"
#include "print/print.h"
#include "print/print_internal.h"
#include "store/paths.h"
#include "view/view.h"

namespace vantor {

using print_detail::BeginJobLine;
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

// One row as printed: its text, in NC Mode in the NC layout.
bool PrintStoredRow(RowIndex row) {
    if (!BeginJobLine(kRowPoints))
        return false;
    ReadRow(row);
    if (View.NcMode)
        NcLayoutLine();
    PrintNewLine(Store.LineBuffer);
    ++MutablePrinting.LinesOnPage;
    return true;
}

} // namespace

int PrintRows(WindowId owner, RowRange range) {
    MutablePrinting.DocumentName = Store.CurrentFile;
    MutablePrinting.FirstRow = range.first;
    MutablePrinting.LastRow = range.end - 1;
    if (!StartPrintJob(owner))
        return 0;
    bool ok =
        PrintJobLine(kHeaderPoints, Store.CurrentFile.c_str()) && PrintJobLine(kHeaderPoints, "");
    for (RowIndex row = range.first; ok && row < range.end; ++row) {
        MutablePrinting.CurrentRow = row;
        ok = PrintStoredRow(row);
        if (row % print_detail::kProgressEvery == 0)
            ShowProgressRow(row);
        // Waiting messages may paint rows, which reads them: only after the row is printed.
        if (!PrintAbortCheck())
            break;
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
