// The line-printing layer both print jobs stand on.
#include "base/path_fit.h"
#include "print/print.h"
#include "print/print_internal.h"
#include "print/utf8_text.h"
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
    ++MutablePrinting.PageNumber;
}

int PageHeight() { return Printing.PageArea.bottom - Printing.PageArea.top; }

// Whether one more line of the current font still ends above the room kept for the foot.
bool LineFits() {
    int bottom = Printing.PenY + 2 * Printing.CurrentFont.lineHeight;
    return bottom <= PageHeight() - Printing.FooterHeight;
}

// "Page N of M" at the right of the page's last line, once the pages are counted.
void PrintPageFooter() {
    if (Printing.Counting || Printing.PageCount <= 0 || !SelectPrintFont(Printing.FooterPoints))
        return;
    std::string text =
        "Page " + std::to_string(Printing.PageNumber) + " of " + std::to_string(Printing.PageCount);
    int width = Printing.PageArea.right - Printing.PageArea.left;
    int x = std::max(0, width - static_cast<int>(text.size()) * Printing.CurrentFont.charWidth);
    Plat().PrintText(x, std::max(0, PageHeight() - Printing.FooterHeight), text);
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
    MutablePrinting.PageNumber = 0;
    MutablePrinting.PageCount = 0;
    MutablePrinting.Counting = true;
    MutablePrinting.CurrentPoints = 0;
    MutablePrinting.FooterHeight =
        SelectPrintFont(Printing.FooterPoints) ? Printing.CurrentFont.lineHeight : 0;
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
    if (Printing.Counting)
        return;
    const std::string_view whole(text);
    const size_t length = Utf8Prefix(whole, static_cast<size_t>(PrintColumns()));
    Plat().PrintText(Printing.PenX, Printing.PenY, whole.substr(0, length));
}

int PrintColumns() {
    if (Printing.CurrentFont.charWidth <= 0)
        return 0;
    int width = Printing.PageArea.right - Printing.PageArea.left - Printing.PenX;
    return std::max(0, width / Printing.CurrentFont.charWidth);
}

void EndPrintFont() {
    MutablePrinting.CurrentPoints = 0;
    MutablePrinting.PenX = 0;
}

void NewPrintPage() {
    PrintPageFooter();
    if (!Printing.Counting)
        Plat().NewPrinterPage();
    StartPage();
}

int EndPrintJob() {
    if (!Printing.JobRunning)
        return 0;
    if (Printing.Aborted) {
        MutablePrinting.JobRunning = false;
        Plat().AbortPrintDocument();
        return 1;
    }
    PrintPageFooter();
    MutablePrinting.JobRunning = false;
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
    if (Printing.LinesOnPage > 0 && !LineFits()) {
        EndPrintFont();
        NewPrintPage();
        return SelectPrintFont(points) == 1;
    }
    return true;
}

bool PrintJobLine(int points, const char *text) {
    static std::string piece; // kept: no allocation per row
    const size_t markColumns = Utf8Columns(kContinuationMark);
    const std::string_view whole(text);
    const size_t length = whole.size();
    size_t done = 0; // bytes; the line is cut between characters, by columns
    do {
        if (!BeginJobLine(points))
            return false;
        const size_t columns = static_cast<size_t>(PrintColumns());
        if (columns <= (done > 0 ? markColumns : 0)) {
            // No room for any of it: the line is left as wide as the page lets it be.
            if (done == 0) {
                PrintNewLine(text);
                ++MutablePrinting.LinesOnPage;
            }
            return true;
        }
        piece.clear();
        if (done > 0)
            piece = kContinuationMark;
        size_t take = Utf8Prefix(whole.substr(done), columns - (done > 0 ? markColumns : 0));
        if (take == 0) // a wide character on a line of one column: it goes on this line
            take = std::max<size_t>(1, Utf8SequenceLength(whole, done));
        piece.append(text + done, take);
        PrintNewLine(piece.c_str());
        ++MutablePrinting.LinesOnPage;
        done += take;
    } while (done < length);
    return true;
}

bool PrintJobPathLine(int points, const std::string &path) {
    if (!BeginJobLine(points))
        return false;
    PrintNewLine(PathEndThatFits(path, static_cast<size_t>(PrintColumns())).c_str());
    ++MutablePrinting.LinesOnPage;
    return true;
}

void BeginPrintingPass() {
    MutablePrinting.PageCount = Printing.PageNumber;
    MutablePrinting.PageNumber = 0;
    MutablePrinting.Counting = false;
    EndPrintFont();
    StartPage();
}

void DropJob() {
    if (!Printing.JobRunning)
        return;
    MutablePrinting.JobRunning = false;
    Plat().AbortPrintDocument();
}

} // namespace print_detail

} // namespace vantor
