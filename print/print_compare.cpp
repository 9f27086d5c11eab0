// Printing the compare results: the Print Compare Results dialog, and the compare's report
// file printed line by line.
#include "base/io.h"
#include "platform/dialog_library.h"
#include "platform/status_line.h"
#include "print/print.h"
#include "print/print_internal.h"
#include "print/utf8_text.h"
#include "resources/print_dialog_ids.h"
#include "resources/resources.h"
#include "store/paths.h"
#include "view/view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantor {

namespace {

constexpr const char *kCompareDocument = "Compare Results";
constexpr size_t kPrinterNameChars = 49;
constexpr size_t kReportLineChars = 255; // the rest of a longer line is not printed

LRESULT ComparePrintDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        std::string printer = Plat().DefaultPrinterName();
        if (printer.empty())
            printer = "No printer";
        view.SetText(IDC_PRINT_PRINTER, printer.substr(0, kPrinterNameChars));
        view.SetCheck(IDC_PRINT_ALL, true);
        view.SetCheck(IDC_PRINT_DIFFERENCES_ONLY, false);
        MutablePrinting.DifferencesOnly = 0;
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDOK:
        MutablePrinting.DifferencesOnly = view.GetCheck(IDC_PRINT_DIFFERENCES_ONLY) ? 1 : 0;
        view.End(IDOK);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

// The report's lines one at a time through a fixed buffer: a line ends at LF, a CR before
// it is dropped, and a last line without a line end counts too.
class ReportReader {
  public:
    explicit ReportReader(int fd) : fd_(fd) {}

    // False at the end of the file or on a read error (then Failed()).
    bool Next(std::string *line) {
        line->clear();
        bool any = false;
        for (;;) {
            if (next_ == end_ && !Fill())
                break;
            any = true;
            const char *start = buffer_ + next_;
            const void *lf = std::memchr(start, '\n', end_ - next_);
            size_t n =
                lf ? static_cast<size_t>(static_cast<const char *>(lf) - start) : end_ - next_;
            Keep(line, start, n);
            next_ += n;
            if (lf) {
                ++next_;
                break;
            }
        }
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        return any;
    }
    bool Failed() const { return failed_; }

  private:
    bool Fill() {
        ssize_t n = ReadSome(fd_, buffer_, sizeof buffer_);
        failed_ = n < 0;
        next_ = 0;
        end_ = n > 0 ? static_cast<size_t>(n) : 0;
        return n > 0;
    }
    static void Keep(std::string *line, const char *text, size_t n) {
        // One byte more than is printed, so that a CR at the cut is still seen.
        size_t room = kReportLineChars + 1 > line->size() ? kReportLineChars + 1 - line->size() : 0;
        line->append(text, std::min(n, room));
    }

    int fd_;
    char buffer_[65536];
    size_t next_ = 0, end_ = 0;
    bool failed_ = false;
};

} // namespace

void NumberReportLines(std::function<void(std::string &, std::int64_t)> numberer) {
    MutablePrinting.NumberReportLine = std::move(numberer);
}

int RunComparePrintDialog() {
    return RunModalView(IDD_COMPAREPRINT, ComparePrintDialogProc) == IDOK ? 1 : 0;
}

int PrintCompareResults(WindowId owner, const std::string &reportPath) {
    PrintDialogRequest request;
    request.pdfFile =
        print_detail::ProposedPdfFile(JoinPath(DirectoryOf(Store.CurrentFile), kCompareDocument));
    PrintDialogResult choice = Plat().RunPrintDialog(request);
    if (!choice.chosen)
        return 1;
    CursorKind previous = BeginWaitCursor();
    int result = PrintReportFile(owner, reportPath);
    EndWaitCursor(previous);
    return result;
}

void CommandPrintCompareResults(WindowId owner, const std::string &reportPath) {
    if (!PrintCompareResults(owner, reportPath))
        Plat().MessageBox("Cannot print compare results", "Print Error", MB_OK | MB_ICONSTOP);
}

namespace {

// The report's lines from its start, once to count the pages and once to print them.
bool PrintReportPass(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    ReportReader reader(fd);
    std::string line, printed;
    bool ok = true;
    std::int32_t count = 0;
    while (ok && reader.Next(&line)) {
        const bool cut = line.size() > kReportLineChars;
        line.resize(std::min(line.size(), kReportLineChars));
        // The report holds the lines of both files: a line that is UTF-8 prints as such (less
        // a character the cut split), any other as Latin-1.
        if (cut) {
            size_t lead = line.size();
            for (int back = 0; lead > 0 && back < 3 && (line[lead - 1] & 0xC0) == 0x80; ++back)
                --lead;
            if (lead > 0 && static_cast<unsigned char>(line[lead - 1]) >= 0xC2 &&
                Utf8SequenceLength(line, lead - 1) == 0)
                line.resize(lead - 1);
        }
        if (!ValidUtf8(line)) {
            printed.clear();
            AppendAsUtf8(printed, line, false);
            line.swap(printed);
        }
        if (Printing.NumberReportLine)
            Printing.NumberReportLine(line, count);
        ok = print_detail::PrintJobLine(kComparePoints, line.c_str());
        if (count % print_detail::kProgressEvery == 0)
            ShowProgressRow(count);
        ++count;
        if (!PrintAbortCheck())
            break;
    }
    return ok && !reader.Failed();
}

} // namespace

int PrintReportFile(WindowId owner, const std::string &reportPath) {
    MutablePrinting.DocumentName = kCompareDocument;
    int fd = ::open(reportPath.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    MutablePrinting.FooterPoints = kComparePoints;
    if (!StartPrintJob(owner)) {
        ::close(fd);
        return 0;
    }
    bool ok = PrintReportPass(fd);
    if (ok && !Printing.Aborted) {
        print_detail::BeginPrintingPass();
        ok = PrintReportPass(fd);
    }
    if (owner != 0)
        ShowCaretPosition();
    ::close(fd);
    if (!ok) {
        print_detail::DropJob();
        return 0;
    }
    return EndPrintJob();
}

int PrintReportToPdf(const std::string &pdfFile, const std::string &reportPath) {
    MutablePrinting.PdfFile = pdfFile;
    int result = PrintReportFile(0, reportPath);
    MutablePrinting.PdfFile.clear();
    return result && !Printing.Aborted;
}

} // namespace vantor
