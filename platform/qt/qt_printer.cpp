#include "platform/qt/qt_printer.h"

#include "platform/qt/qt_support.h"
#include "platform/user_dir.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

namespace {

constexpr qreal kMarginMm = 15;     // at least this much paper is left on every side
constexpr int kPassIntervalMs = 10; // how often waiting messages are let through, at most

void KeepMargins(QPrinter &printer) {
    QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    m = QMarginsF(std::max(m.left(), kMarginMm), std::max(m.top(), kMarginMm),
                  std::max(m.right(), kMarginMm), std::max(m.bottom(), kMarginMm));
    printer.setPageMargins(m, QPageLayout::Millimeter);
}

bool IsPdf(const QPrinter &printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

// Whether a PDF file was written to its end: its last bytes hold the end-of-file mark.
bool PdfComplete(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - std::min<qint64>(file.size(), 32));
    return file.readAll().contains("%%EOF");
}

// A new file in the folder held as dir, made by this open (never through a link): its
// descriptor, and its name in *name.
int MakeFileIn(int dir, const std::string &prefix, std::string *name) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += alphabet[generator() % (sizeof alphabet - 1)];
        int fd = ::openat(dir, candidate.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Copies the whole of the file at path (in a directory of ours) into out.
bool CopyInto(const QString &path, int out) {
    int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[64 * 1024];
    bool ok = ::ftruncate(out, 0) == 0 && ::lseek(out, 0, SEEK_SET) == 0;
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    ::close(in);
    return ok;
}

// Qt's print dialog with page numbers off: the job prints all the rows or the selection. Qt
// enables the page range again whenever it shows the dialog.
class EditorPrintDialog : public QPrintDialog {
  public:
    using QPrintDialog::QPrintDialog;

  protected:
    void showEvent(QShowEvent *event) override {
        QPrintDialog::showEvent(event);
        for (const char *range : {"printRange", "pagesRadioButton"})
            if (auto *button = findChild<QAbstractButton *>(QLatin1String(range)))
                button->setEnabled(false);
    }
};

} // namespace

QtPrinter::QtPrinter() = default;

QtPrinter::~QtPrinter() { Abort(); }

std::string QtPrinter::DefaultPrinterName() {
    return FromQString(QPrinterInfo::defaultPrinterName());
}

PrintDialogResult QtPrinter::RunDialog(QWidget *parent, const PrintDialogRequest &request) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    EditorPrintDialog dialog(printer.get(), parent);
    dialog.setObjectName("printDialog");
    // Printing to a file proposes a PDF file named after the document rather than a folder.
    if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
        if (!request.pdfFile.empty())
            file->setText(QFile::decodeName(request.pdfFile.c_str()));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintShowPageSize |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    if (request.selectionOffered)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    if (request.selectionOffered && request.selectionChosen)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    PrintDialogResult result;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.chosen = true;
    result.selection = dialog.printRange() == QAbstractPrintDialog::Selection;
    chosen_ = std::move(printer);
    return result;
}

std::unique_ptr<QPrinter> QtPrinter::JobPrinter(const PrintJobRequest &request, int *error) {
    std::unique_ptr<QPrinter> printer;
    if (!request.pdfFile.empty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QFile::decodeName(request.pdfFile.c_str()));
    } else if (chosen_) {
        printer = std::move(chosen_);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            *error = PRINTER_NO_DEFAULT;
            return nullptr;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    if (!printer->isValid()) {
        *error = PRINTER_UNAVAILABLE;
        return nullptr;
    }
    return printer;
}

int QtPrinter::Start(const PrintJobRequest &request) {
    if (job_)
        Abort();
    failure_.clear();
    int error = PRINTER_OK;
    job_ = JobPrinter(request, &error);
    if (!job_) {
        Forget();
        return error;
    }
    job_->setDocName(ToQString(request.documentName));
    job_->setCreator(QStringLiteral("Vantor NC Editor"));
    KeepMargins(*job_);
    if (IsPdf(*job_)) {
        if (int failed = RedirectPdfOutput()) {
            Forget();
            return failed;
        }
    }
    if (!painter_.begin(job_.get())) {
        const bool pdf = !pdfTemp_.isEmpty();
        Forget();
        return pdf ? PRINTER_FILE_NOT_WRITABLE : PRINTER_UNAVAILABLE;
    }
    points_ = 0;
    sincePass_.start();
    return PRINTER_OK;
}

int QtPrinter::RedirectPdfOutput() {
    pdfFile_ = job_->outputFileName();
    if (pdfFile_.isEmpty() || QFileInfo(pdfFile_).isDir()) {
        failure_ = "it is a folder";
        return PRINTER_FILE_NOT_WRITABLE;
    }
    // Qt opens the file it writes by its name: that name is in a directory no one else may
    // enter, and only the copy beside the target, made and held here, is reached there.
    const std::string target = QFile::encodeName(pdfFile_).toStdString();
    const size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string title = slash == std::string::npos ? target : target.substr(slash + 1);
    pdfFolder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pdfFolder_ < 0) {
        failure_ = "its folder " + folder + " cannot be opened: " + std::strerror(errno);
        return PRINTER_FILE_NOT_WRITABLE;
    }
    pdfCopy_ = MakeFileIn(pdfFolder_, title + ".", &pdfCopyName_);
    if (pdfCopy_ < 0) {
        failure_ = "no file can be made in " + folder + ": " + std::strerror(errno);
        return PRINTER_FILE_NOT_WRITABLE;
    }
    const std::string root = SafeTemporaryRoot();
    std::string pattern = UserTemporaryDirectory(root) + "-pdf-XXXXXX";
    if (root.empty() || ::mkdtemp(pattern.data()) == nullptr) {
        failure_ = root.empty() ? std::string("no temporary folder is safe to write it in")
                                : "no folder of its own can be made under " + root + ": " +
                                      std::strerror(errno);
        return PRINTER_FILE_NOT_WRITABLE;
    }
    pdfPrivateDir_ = pattern;
    // The finished file gets the permissions a newly made file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(pdfCopy_, 0666 & ~mask);
    pdfTemp_ = QFile::decodeName(QByteArray::fromStdString(pdfPrivateDir_ + "/print.pdf"));
    job_->setOutputFileName(pdfTemp_);
    return PRINTER_OK;
}

Rect QtPrinter::Area() const {
    if (!job_)
        return {};
    const QRect r = job_->pageLayout().paintRectPixels(job_->resolution());
    return {0, 0, r.width(), r.height()};
}

bool QtPrinter::SelectFont(int points, PrinterFont *font) {
    if (!painter_.isActive())
        return false;
    if (points != points_) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSize(points);
        const QFont onPrinter(fixed, job_.get());
        QRawFont raw = QRawFont::fromFont(onPrinter);
        if (!raw.isValid())
            return false;
        const QFontMetricsF metrics(onPrinter, job_.get());
        font_ = raw;
        points_ = points;
        ascent_ = metrics.ascent();
        advance_ = metrics.horizontalAdvance(QLatin1Char('0'));
        lineHeight_ = static_cast<int>(std::ceil(metrics.lineSpacing()));
    }
    font->lineHeight = lineHeight_;
    // Whole device units, rounded up, so that a row cut to the width never passes it.
    font->charWidth = static_cast<int>(std::ceil(advance_));
    return true;
}

void QtPrinter::Picture(const QImage &image, const Rect &area) {
    if (!painter_.isActive() || image.isNull())
        return;
    double w = area.right - area.left, h = area.bottom - area.top;
    double scale = std::min(w / image.width(), h / image.height());
    QRectF target(area.left + (w - image.width() * scale) / 2,
                  area.top + (h - image.height() * scale) / 2, image.width() * scale,
                  image.height() * scale);
    painter_.drawImage(target, image);
}

void QtPrinter::Text(int x, int y, std::string_view text) {
    if (!painter_.isActive() || !font_.isValid() || text.empty())
        return;
    // One glyph a byte, each at its own column; blanks draw nothing and are left out.
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QList<quint32> all = font_.glyphIndexesForString(s);
    glyphs_.clear();
    positions_.clear();
    for (qsizetype i = 0; i < all.size() && i < s.size(); ++i) {
        if (s.at(i).unicode() <= 0x20)
            continue;
        glyphs_.append(all.at(i));
        positions_.append(QPointF(static_cast<qreal>(i) * advance_, 0));
    }
    if (glyphs_.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    painter_.drawGlyphRun(QPointF(x, y + ascent_), run);
}

void QtPrinter::NewPage() {
    if (painter_.isActive())
        job_->newPage();
}

bool QtPrinter::End() {
    if (!job_)
        return false;
    bool ok = painter_.isActive() && painter_.end();
    ok = ok && job_->printerState() != QPrinter::Error && job_->printerState() != QPrinter::Aborted;
    if (!pdfTemp_.isEmpty())
        ok = ok && FinishPdfFile();
    Forget();
    return ok;
}

bool QtPrinter::FinishPdfFile() {
    if (!PdfComplete(pdfTemp_)) {
        failure_ = "the printer did not finish it";
        return false;
    }
    if (!CopyInto(pdfTemp_, pdfCopy_) || ::fsync(pdfCopy_) != 0) {
        failure_ = std::string("it could not be copied into place: ") + std::strerror(errno);
        return false;
    }
    // The copy's name must still be the file written here before it takes the target's.
    struct stat written, named;
    const std::string target = QFile::encodeName(pdfFile_).toStdString();
    const size_t slash = target.find_last_of('/');
    const std::string title = slash == std::string::npos ? target : target.substr(slash + 1);
    if (::fstat(pdfCopy_, &written) != 0 ||
        ::fstatat(pdfFolder_, pdfCopyName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        written.st_dev != named.st_dev || written.st_ino != named.st_ino) {
        failure_ = "the file made for it beside " + title + " was removed or replaced";
        return false;
    }
    if (::renameat(pdfFolder_, pdfCopyName_.c_str(), pdfFolder_, title.c_str()) != 0) {
        failure_ =
            "the file made for it could not take the name " + title + ": " + std::strerror(errno);
        return false;
    }
    pdfCopyName_.clear();
    return true;
}

void QtPrinter::Abort() {
    if (job_ && painter_.isActive()) {
        job_->abort();
        painter_.end();
    }
    Forget();
}

// Ends the document's state: a PDF file that was not finished is removed.
void QtPrinter::Forget() {
    if (!pdfTemp_.isEmpty())
        ::unlink(QFile::encodeName(pdfTemp_).constData());
    if (!pdfPrivateDir_.empty())
        ::rmdir(pdfPrivateDir_.c_str());
    if (pdfFolder_ >= 0 && !pdfCopyName_.empty())
        ::unlinkat(pdfFolder_, pdfCopyName_.c_str(), 0);
    if (pdfCopy_ >= 0)
        ::close(pdfCopy_);
    if (pdfFolder_ >= 0)
        ::close(pdfFolder_);
    pdfCopy_ = pdfFolder_ = -1;
    pdfPrivateDir_.clear();
    pdfCopyName_.clear();
    pdfTemp_.clear();
    pdfFile_.clear();
    job_.reset();
    chosen_.reset();
    font_ = QRawFont();
    points_ = 0;
}

void QtPrinter::PassMessages() {
    if (sincePass_.isValid() && sincePass_.elapsed() < kPassIntervalMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
    sincePass_.start();
}

} // namespace vantor
