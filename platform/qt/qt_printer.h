// The printer of the Qt platform: Qt's print dialog and print support, which offer the
// printers of the system's print service and printing to a PDF file.
#pragma once

#include "platform/platform.h"

#include <QElapsedTimer>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QPrinter;
class QWidget;

namespace vantor {

class QtPrinter {
  public:
    QtPrinter();
    ~QtPrinter();
    QtPrinter(const QtPrinter &) = delete;
    QtPrinter &operator=(const QtPrinter &) = delete;

    PrintDialogResult RunDialog(QWidget *parent, const PrintDialogRequest &request);
    static std::string DefaultPrinterName();
    int Start(const PrintJobRequest &request);
    Rect Area() const;
    bool SelectFont(int points, PrinterFont *font);
    void Text(int x, int y, std::string_view text);
    // The picture as large as fits in `area` in its shape, in the middle of it.
    void Picture(const QImage &image, const Rect &area);
    void NewPage();
    bool End();
    void Abort();
    // Why the last document could not be started or ended; empty when it could.
    const std::string &Failure() const { return failure_; }
    void PassMessages();

  private:
    // The printer a document goes to, or nullptr when no printer could be had.
    std::unique_ptr<QPrinter> JobPrinter(const PrintJobRequest &request, int *error);
    // A PDF document is written in a directory of this user's alone, copied into a file made
    // beside its file and held open, and that file takes the file's name when it is whole.
    int RedirectPdfOutput();
    bool FinishPdfFile();
    void Forget();

    std::unique_ptr<QPrinter> chosen_; // the print dialog's choice, for the next document
    std::unique_ptr<QPrinter> job_;
    QPainter painter_;
    QRawFont font_;
    int points_ = 0, lineHeight_ = 0;
    qreal ascent_ = 0, advance_ = 0;
    QList<quint32> glyphs_; // of the line being drawn, kept to spare allocations
    QList<QPointF> positions_;
    QString pdfFile_, pdfTemp_;               // the target, and the file Qt writes
    std::string pdfPrivateDir_, pdfCopyName_; // the directory of pdfTemp_; the copy's name
    int pdfFolder_ = -1, pdfCopy_ = -1;       // the target's folder and the copy made in it
    std::string failure_;
    QElapsedTimer sincePass_;
};

} // namespace vantor
