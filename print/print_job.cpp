// The line-printing layer both print jobs stand on.
#include "print/print.h"
#include "print/print_internal.h"
#include "store/paths.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace vantor {

template <> PrintState OwnedState<PrintState, print_detail::Owner>::state_{};

void ResetPrintState() { MutablePrinting = PrintState(); }

namespace {

const char *PrinterErrorText(int code) {
    switch (code) {
    case PRINTER_NO_DEFAULT:
        return "No default printer";
    case PRINTER_UNAVAILABLE:
        return "The printer is not available";
    case PRINTER_FILE_NOT_WRITABLE:
        return "The file cannot be written";
    default:
        return "Unknown";
    }
}

void StartPage() {
    MutablePrinting.PenX = 0;
    MutablePrinting.PenY = 0;
    MutablePrinting.LinesOnPage = 0;
    MutablePrinting.CurrentPoints = 0;
}

// Whether one more line of the current font still ends above the printable bottom.
bool LineFits() {
    int bottom = Printing.PenY + 2 * Printing.CurrentFont.lineHeight;
    return bottom <= Printing.PageArea.bottom - Printing.PageArea.top;
}

} // namespace

void ReportDialogError(WindowId owner, int code) {
    // Without a window (the command line) the caller tells what failed.
    if (code == PRINTER_OK || owner == 0)
        return;
    std::string text = std::string(" Error: ") + PrinterErrorText(code) + " ";
    Plat().MessageBox(text, " COMMDLG.DLL ERROR ", MB_OK | MB_ICONSTOP);
}

int StartPrintJob(WindowId owner) {
    MutablePrinting.Aborted = false;
    MutablePrinting.Owner = owner;
    int code = Plat().StartPrintDocument({Printing.DocumentName, Printing.PdfFile});
    if (code != PRINTER_OK) {
        ReportDialogError(owner, code);
        return 0;
    }
    MutablePrinting.JobRunning = true;
    MutablePrinting.PageArea = Plat().PrintableArea();
    MutablePrinting.LinesPerPage = kLinesPerPage;
    StartPage();
    return 1;
}

int SelectPrintFont(int points) {
    points = std::clamp(points, 4, 72);
    if (points == Printing.CurrentPoints)
        return 1;
    PrinterFont font;
    if (!Plat().SelectPrinterFont(points, &font) || font.lineHeight <= 0 || font.charWidth <= 0)
        return 0;
    MutablePrinting.CurrentFont = font;
    MutablePrinting.CurrentPoints = points;
    return 1;
}

void PrintNewLine(const char *text) {
    if (Printing.CurrentFont.charWidth <= 0)
        return; // no font was made for the line
    MutablePrinting.PenX = 0;
    MutablePrinting.PenY += Printing.CurrentFont.lineHeight;
    // A line longer than the page is cut at the right margin, never wrapped.
    int width = Printing.PageArea.right - Printing.PageArea.left - Printing.PenX;
    size_t columns = static_cast<size_t>(std::max(0, width / Printing.CurrentFont.charWidth));
    size_t length = std::min(std::strlen(text), columns);
    Plat().PrintText(Printing.PenX, Printing.PenY, std::string_view(text, length));
}

void EndPrintFont() {
    MutablePrinting.CurrentPoints = 0;
    MutablePrinting.PenX = 0;
}

void NewPrintPage() {
    Plat().NewPrinterPage();
    StartPage();
}

int EndPrintJob() {
    if (!Printing.JobRunning)
        return 0;
    MutablePrinting.JobRunning = false;
    if (Printing.Aborted) {
        Plat().AbortPrintDocument();
        return 1;
    }
    return Plat().EndPrintDocument() ? 1 : 0;
}

int PrintAbortCheck() {
    if (!Printing.Aborted)
        Plat().ProcessPendingMessages();
    return Printing.Aborted ? 0 : 1;
}

bool PrintJobRunning() { return Printing.JobRunning; }

void StopPrintJob() {
    if (Printing.JobRunning)
        MutablePrinting.Aborted = true;
}

namespace print_detail {

std::string ProposedPdfFile(const std::string &document) {
    std::string title = TitleOf(document);
    size_t dot = title.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        title.resize(dot);
    std::string dir = DirectoryOf(document);
    if (dir.empty()) {
        char cwd[4096];
        dir = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    return JoinPath(dir, title + ".pdf");
}

bool BeginJobLine(int points) {
    if (!SelectPrintFont(points))
        return false;
    bool full = Printing.LinesOnPage > Printing.LinesPerPage;
    if (Printing.LinesOnPage > 0 && (full || !LineFits())) {
        EndPrintFont();
        NewPrintPage();
        return SelectPrintFont(points) == 1;
    }
    return true;
}

bool PrintJobLine(int points, const char *text) {
    if (!BeginJobLine(points))
        return false;
    PrintNewLine(text);
    ++MutablePrinting.LinesOnPage;
    return true;
}

void DropJob() {
    if (!Printing.JobRunning)
        return;
    MutablePrinting.JobRunning = false;
    Plat().AbortPrintDocument();
}

} // namespace print_detail

} // namespace vantor
