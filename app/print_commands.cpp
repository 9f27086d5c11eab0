#include "app/print_commands.h"
#include "app/app_internal.h"

#include "app/app.h"
#include "app/backplot_commands.h"
#include "app/store_messages.h"
#include "compare/compare_engine.h"
#include "compare/ui/compare_dialogs.h"
#include "platform/platform.h"
#include "print/print.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "view/view.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace vantor {

namespace {

// "FIRST-LAST", both counted from 1, FIRST <= LAST.
bool ParseRows(const std::string &text, PrintRequest *request) {
    size_t dash = text.find('-');
    if (dash == std::string::npos)
        return false;
    auto number = [](const char *begin, const char *end, std::int32_t *value) {
        auto [last, error] = std::from_chars(begin, end, *value);
        return error == std::errc() && last == end && *value >= 1;
    };
    const char *s = text.c_str();
    return number(s, s + dash, &request->firstRow) &&
           number(s + dash + 1, s + text.size(), &request->lastRow) &&
           request->firstRow <= request->lastRow;
}

int Trouble(const std::string &message) {
    std::fprintf(stderr, "vantor: %s\n", message.c_str());
    return 2;
}

// The line store's work files of a job without a window: in the editor's own work directory
// under $TMPDIR (or /tmp), so that printing from a script leaves nothing in the directory it
// was started in.
void UseWindowlessWorkDirectory() {
    std::error_code ec;
    MutableApp.HomeDir = std::filesystem::current_path(ec).string();
    UseWorkDirectory(MakeWorkDirectory(), MakeInstanceTag());
}

std::string FullPath(const std::string &path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// A PDF file not written, with the reason the printer gave.
int PdfNotWritten(const std::string &pdfFile) {
    const std::string why = Plat().PrintFailureReason();
    return Trouble(pdfFile + ": the PDF file could not be written" +
                   (why.empty() ? "" : ": " + why));
}

// The rows asked for, [first, end); false when they lie past the file's last row.
bool RequestedRows(const PrintRequest &request, RowRange *range) {
    *range = PrintRowRange(false);
    if (request.firstRow == 0)
        return true;
    if (request.firstRow - 1 > Store.LastRow)
        return false;
    range->first = request.firstRow - 1;
    range->end = std::min<std::int32_t>(request.lastRow, Store.LastRow + 1);
    return true;
}

int PrintLoadedFile(const PrintRequest &request) {
    RowRange range;
    if (!RequestedRows(request, &range))
        return Trouble(request.file + ": has " + std::to_string(Store.LastRow + 1) +
                       " rows, none from row " + std::to_string(request.firstRow) + " on");
    SetNcMode(request.ncLayout);
    if (!PrintRowsToPdf(request.pdfFile, range))
        return PdfNotWritten(request.pdfFile);
    return 0;
}

int PrintComparedFiles(const PrintCompareRequest &request) {
    CompareFiles files =
        MakeCompareFiles(request.file1, request.file2, Store.WorkDir, Store.InstanceTag);
    int result = request.lookAhead > 0 ? RunCompare(files, request.lookAhead, request.ignoreSpaces)
                                       : RunFewestChanges(files, request.ignoreSpaces);
    if (result != 0 || WriteReport(request.differencesOnly) < 0)
        return Trouble(Compare.FailedFile + ": " + Compare.FailedReason);
    NumberReportLines(ReportLineNumberer(request.differencesOnly));
    int printed = PrintReportToPdf(request.pdfFile, files.ReportFile);
    NumberReportLines(nullptr);
    if (!printed)
        return PdfNotWritten(request.pdfFile);
    return 0;
}

} // namespace

std::string ParsePrintArguments(const std::vector<std::string> &words, PrintRequest *request) {
    if (words.empty() || words[0].rfind("--", 0) == 0)
        return "--print needs a file";
    request->file = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &w = words[i];
        bool hasValue = i + 1 < words.size();
        if (w == "--nc-layout") {
            request->ncLayout = true;
        } else if (w == "--pdf" && hasValue) {
            request->pdfFile = words[++i];
        } else if (w == "--rows" && hasValue) {
            if (!ParseRows(words[++i], request))
                return "--rows takes FIRST-LAST, rows counted from 1, not " + words[i];
        } else if (w == "--pdf" || w == "--rows") {
            return w + " needs a value";
        } else {
            return "unknown word " + w + " for --print";
        }
    }
    if (request->pdfFile.empty())
        return "--print needs --pdf OUT.pdf";
    return {};
}

std::string ParsePrintCompareArguments(const std::vector<std::string> &words,
                                       PrintCompareRequest *request) {
    std::vector<std::string> files;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        bool hasValue = i + 1 < words.size();
        if (w == "--differences-only") {
            request->differencesOnly = true;
        } else if (w == "--ignore-spaces") {
            request->ignoreSpaces = true;
        } else if (w == "--pdf" && hasValue) {
            request->pdfFile = words[++i];
        } else if (w == "--look-ahead" && hasValue) {
            const std::string &value = words[++i];
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), request->lookAhead);
            if (error != std::errc() || end != value.data() + value.size() ||
                request->lookAhead < kMinLookAhead || request->lookAhead > kMaxLookAhead)
                return "--look-ahead takes a number from 1 to 99, not " + value;
        } else if (w == "--pdf" || w == "--look-ahead") {
            return w + " needs a value";
        } else if (w.rfind("--", 0) == 0) {
            return "unknown word " + w + " for --print-compare";
        } else {
            files.push_back(w);
        }
    }
    if (files.size() != 2)
        return "--print-compare needs two files, FILE2 FILE1";
    request->file2 = files[0];
    request->file1 = files[1];
    if (request->pdfFile.empty())
        return "--print-compare needs --pdf OUT.pdf";
    return {};
}

void CommandPrint(WindowId window) {
    if (PrintBackplotInstead())
        return;
    if (!Store.FileOpen)
        return;
    SetCaretVisible(false);
    int printed = PrintFile(window);
    SetCaretVisible(true);
    if (!printed)
        Plat().MessageBox("Cannot print file", "Print Error", MB_OK | MB_ICONSTOP);
}

int RunPrintRequest(const PrintRequest &request) {
    UseWindowlessWorkDirectory();
    ChooseCurrentFile(FullPath(request.file));
    struct stat st;
    if (::stat(Store.CurrentFile.c_str(), &st) != 0)
        return Trouble(request.file + ": " +
                       (errno == ENOENT ? std::string("no such file") : std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return Trouble(request.file + ": " +
                       (S_ISDIR(st.st_mode)    ? "is a folder"
                        : S_ISFIFO(st.st_mode) ? "is a FIFO, not a regular file"
                                               : "is not a regular file") +
                       ", not printed");
    DropPendingRow();
    LoadFileTellingUser();
    int code =
        Store.FileOpen ? PrintLoadedFile(request) : Trouble(request.file + ": was not loaded");
    CloseStore();
    RemoveWorkFiles();
    return code;
}

int RunPrintCompareRequest(const PrintCompareRequest &request) {
    UseWindowlessWorkDirectory();
    int code = PrintComparedFiles(request);
    CloseReport();
    CloseCompareFiles();
    RemoveWorkFiles();
    return code;
}

} // namespace vantor
