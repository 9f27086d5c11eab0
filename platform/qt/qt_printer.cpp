#include "platform/qt/qt_printer.h"

#include "platform/qt/qt_support.h"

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

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

namespace {

constexpr qreal kMarginMm = 15;     // at least this much paper is left on every side
constexpr int kPassIntervalMs = 40; // how often a document lets waiting messages through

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

bool SyncFile(const QString &path) {
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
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
    if (pdfFile_.isEmpty() || QFileInfo(pdfFile_).isDir())
        return PRINTER_FILE_NOT_WRITABLE;
    QByteArray name = QFile::encodeName(pdfFile_) + ".XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return PRINTER_FILE_NOT_WRITABLE;
    // The finished file gets the permissions a newly made file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    pdfTemp_ = QFile::decodeName(name);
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
    const QByteArray temp = QFile::encodeName(pdfTemp_);
    const QByteArray target = QFile::encodeName(pdfFile_);
    if (PdfComplete(pdfTemp_) && SyncFile(pdfTemp_) &&
        ::rename(temp.constData(), target.constData()) == 0) {
        pdfTemp_.clear();
        return true;
    }
    return false;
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
