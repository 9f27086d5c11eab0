// The headless printer: a print dialog answered by the test's script, and documents kept as
// pages of the lines drawn on them.
#include "platform/headless/headless_platform.h"

namespace vantor {

namespace {

constexpr int kDotsPerInch = 600; // device units an inch
constexpr int kPointsPerInch = 72;

} // namespace

PrintDialogResult HeadlessPlatform::RunPrintDialog(const PrintDialogRequest &request) {
    printRequests_.push_back(request);
    PrintDialogResult result;
    if (printScript_.empty()) {
        failures_.push_back("unexpected print dialog");
        return result;
    }
    ScriptedPrintDialog answer = printScript_.front();
    printScript_.pop_front();
    if (answer.selection && !request.selectionOffered)
        failures_.push_back("the print dialog offered no selection to choose");
    result.chosen = answer.chosen;
    result.selection = answer.chosen && answer.selection;
    if (answer.chosen)
        chosenPrinter_ = answer.printer.empty() ? defaultPrinter_ : answer.printer;
    return result;
}

int HeadlessPlatform::StartPrintDocument(const PrintJobRequest &request) {
    if (printOpen_) {
        failures_.push_back("a document was started while another was printed");
        return PRINTER_UNAVAILABLE;
    }
    if (failPrintStart_ != PRINTER_OK) {
        int code = failPrintStart_;
        failPrintStart_ = PRINTER_OK;
        chosenPrinter_.clear();
        return code;
    }
    std::string target = !request.pdfFile.empty()  ? "pdf:" + request.pdfFile
                         : !chosenPrinter_.empty() ? chosenPrinter_
                                                   : defaultPrinter_;
    if (target.empty())
        return PRINTER_NO_DEFAULT;
    PrintedDocument document;
    document.name = request.documentName;
    document.target = target;
    document.pages.emplace_back();
    printed_.push_back(std::move(document));
    printOpen_ = true;
    printPoints_ = 0;
    return PRINTER_OK;
}

bool HeadlessPlatform::SelectPrinterFont(int points, PrinterFont *font) {
    if (!printOpen_ || points <= 0)
        return false;
    printPoints_ = points;
    int pixels = points * kDotsPerInch / kPointsPerInch;
    font->lineHeight = pixels * 6 / 5;
    font->charWidth = pixels * 3 / 5;
    return true;
}

void HeadlessPlatform::PrintText(int x, int y, std::string_view text) {
    if (!printOpen_) {
        failures_.push_back("text printed outside a document");
        return;
    }
    printed_.back().pages.back().push_back({x, y, printPoints_, std::string(text)});
}

void HeadlessPlatform::PrintPicture(DrawingSurface &picture, const Rect &area) {
    if (!printOpen_) {
        failures_.push_back("picture printed outside a document");
        return;
    }
    auto *h = dynamic_cast<HeadlessDrawingSurface *>(&picture);
    PrintedDocument &doc = printed_.back();
    doc.pictures.push_back({doc.pages.size() - 1, area, h ? h->Strokes.size() : 0});
}

void HeadlessPlatform::NewPrinterPage() {
    if (printOpen_)
        printed_.back().pages.emplace_back();
}

bool HeadlessPlatform::EndPrintDocument() {
    chosenPrinter_.clear();
    if (!printOpen_)
        return false;
    printOpen_ = false;
    printed_.back().ended = true;
    bool failed = failPrintEnd_;
    failPrintEnd_ = false;
    return !failed;
}

void HeadlessPlatform::AbortPrintDocument() {
    chosenPrinter_.clear();
    if (!printOpen_)
        return;
    printOpen_ = false;
    printed_.back().aborted = true;
}

void HeadlessPlatform::ProcessPendingMessages() {
    ++pendingPasses_;
    if (whilePrinting_)
        whilePrinting_();
}

} // namespace vantor
