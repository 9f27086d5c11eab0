// The help viewer: a window with the help document, Contents, Back, Forward and Close.
#include "platform/install_paths.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vantor {

namespace {

constexpr const char *kShippedName = "vantor-help.html";
constexpr const char *kHelpOnHelpName = "help-on-help.html";

// Whether a file is a help document this viewer shows (an HTML page), rather than a help file
// of some other system that happens to carry the name.
bool IsHtmlDocument(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(512).trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

} // namespace

QString HelpDocumentFor(const std::string &helpFile) {
    const QString given = ToQString(helpFile);
    if (!given.isEmpty() && QFileInfo(given).isFile() && IsHtmlDocument(given))
        return QUrl::fromLocalFile(QFileInfo(given).absoluteFilePath()).toString();
    const QString installed = ToQString(ShippedHelpDocument());
    if (!installed.isEmpty())
        return QUrl::fromLocalFile(installed).toString();
    const QString besideProgram =
        QCoreApplication::applicationDirPath() + "/help/" + QString::fromLatin1(kShippedName);
    if (QFileInfo(besideProgram).isFile())
        return QUrl::fromLocalFile(besideProgram).toString();
    return QStringLiteral("qrc:/help/") + QString::fromLatin1(kShippedName);
}

HelpViewer::HelpViewer(QWidget *parent) : QDialog(parent) {
    setObjectName("helpViewer");
    setWindowTitle(QStringLiteral("Vantor NC Editor Help"));
    setWindowFlag(Qt::Window);
    setModal(false);
    resize(720, 560);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    browser_->setOpenExternalLinks(true);
    auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    auto *forward = new QPushButton(QStringLiteral("&Forward"), this);
    auto *close = new QPushButton(QStringLiteral("Cl&ose"), this);
    for (QPushButton *b : {contents, back, forward, close})
        b->setAutoDefault(false);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] {
        QUrl url(document_);
        url.setFragment(QStringLiteral("contents"));
        browser_->setSource(url);
    });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {contents, back, forward})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
}

void HelpViewer::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    // Without a window manager nobody gives the keyboard back to the editor when the viewer
    // closes: its menus would not open on Alt and keys would go nowhere.
    if (QWidget *editor = parentWidget(); editor && editor->isVisible())
        editor->activateWindow();
}

void HelpViewer::Open(const QString &document, HelpTopic topic, int section) {
    document_ = document;
    QUrl url(document);
    switch (topic) {
    case HelpTopic::Contents:
        url.setFragment(QStringLiteral("contents"));
        break;
    case HelpTopic::Section:
        url.setFragment(QStringLiteral("context-%1").arg(section));
        break;
    case HelpTopic::HelpOnHelp:
        url = url.resolved(QUrl(QString::fromLatin1(kHelpOnHelpName)));
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())
            url = QUrl(QStringLiteral("qrc:/help/") + QString::fromLatin1(kHelpOnHelpName));
        break;
    }
    browser_->setSource(url);
    show();
    raise();
    activateWindow();
    browser_->setFocus();
}

} // namespace vantor
