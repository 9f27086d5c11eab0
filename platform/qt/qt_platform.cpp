#include "platform/qt/qt_platform.h"

#include "platform/qt/main_window.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_support.h"
#include "platform/user_dir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vantor {

QtPlatform::QtPlatform() : printer_(std::make_unique<QtPrinter>()) {
    // The editor's close sequence decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto noteClipboard = [this, clipboard] {
        const QMimeData *data = clipboard->mimeData();
        clipboardHasText_ = data && data->hasText() && !data->text().isEmpty();
    };
    QObject::connect(clipboard, &QClipboard::dataChanged, noteClipboard);
    noteClipboard();
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items)
            if (item.id)
                checked_[item.id] = item.checked;
}

QtPlatform::~QtPlatform() {
    printer_.reset();
    for (auto &[id, timer] : timers_)
        delete timer;
    delete help_;
    delete window_;
    // Its widgets refer to this platform: it must not outlive it.
    delete destroyed_;
}

LRESULT QtPlatform::Send(unsigned message, WPARAM wParam, LPARAM lParam) {
    return proc_ ? proc_(kMainWindow, message, wParam, lParam) : 0;
}

void QtPlatform::NoteKey(int virtualKey, bool down) { keysDown_[virtualKey] = down; }

QMainWindow *QtPlatform::Window() const { return window_; }
QWidget *QtPlatform::TextWidget() const { return window_ ? window_->View() : nullptr; }
QScrollBar *QtPlatform::ScrollBar() const { return window_ ? window_->ScrollBar() : nullptr; }
QScrollBar *QtPlatform::HScrollBar() const { return window_ ? window_->HScrollBar() : nullptr; }
QAction *QtPlatform::MenuAction(int id) const { return window_ ? window_->Action(id) : nullptr; }
QLabel *QtPlatform::StatusLabel(int fieldId) const {
    return window_ ? window_->Status()->Label(fieldId) : nullptr;
}
QWidget *QtPlatform::HelpWindow() const { return help_; }

QWidget *QtPlatform::DialogParent() const {
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return window_ && window_->isVisible() ? window_.data() : nullptr;
}

// ---- main window -------------------------------------------------------------------------

bool QtPlatform::CreateMainWindow(WindowProc proc) {
    if (window_)
        return false;
    window_ = new MainWindow(*this);
    proc_ = proc;
    Send(WM_CREATE);
    return true;
}

void QtPlatform::ShowMaximized() {
    if (!window_)
        return;
    // Without a window manager a maximize request does nothing: fill the screen anyway.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window_->setGeometry(screen->availableGeometry());
    window_->showMaximized();
    window_->View()->setFocus(Qt::ActiveWindowFocusReason);
}

void QtPlatform::BringToFront() {
    if (!window_)
        return;
    if (window_->isMinimized())
        window_->showNormal();
    window_->raise();
    window_->activateWindow();
    // A question or dialog open on the window stays in front of it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void QtPlatform::DestroyMainWindow() {
    channel_.reset(); // first: a later start must not hand its file to an editor that ends
    if (!window_)
        return;
    MainWindow *window = window_;
    window_ = nullptr;
    destroyed_ = window;
    for (auto &[id, timer] : timers_)
        timer->stop();
    if (help_)
        help_->hide();
    window->hide();
    window->deleteLater();
    WindowProc proc = proc_;
    proc(kMainWindow, WM_DESTROY, 0, 0);
    proc_ = nullptr;
}

bool QtPlatform::HasFocus() const {
    return window_ && window_->isActiveWindow() && window_->View()->hasFocus();
}

Rect QtPlatform::ClientRect() const {
    if (!window_)
        return {};
    return {0, 0, window_->View()->width(), window_->View()->height()};
}

Rect QtPlatform::ClientRectOnScreen() const {
    if (!window_)
        return {};
    QWidget *view = window_->View();
    QPoint origin = view->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + view->width(), origin.y() + view->height()};
}

Point QtPlatform::CursorOnScreen() const {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

// ---- drawing and caret -------------------------------------------------------------------

void QtPlatform::BeginDraw() {
    if (window_)
        window_->View()->BeginDraw();
}

void QtPlatform::EndDraw() {
    if (window_)
        window_->View()->EndDraw();
}

namespace {
QFontMetrics FixedFontMetrics() {
    return QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
} // namespace

int QtPlatform::FontCellWidth() const {
    return window_ ? window_->View()->CellWidth()
                   : std::max(1, FixedFontMetrics().averageCharWidth());
}

int QtPlatform::FontCellHeight() const {
    return window_ ? window_->View()->CellHeight() : std::max(1, FixedFontMetrics().height());
}

void QtPlatform::DrawText(int x, int y, std::string_view text, Color textColor, Color background) {
    if (window_)
        window_->View()->DrawText(x, y, text, textColor, background);
}

void QtPlatform::DrawCharacters(int x, int y, std::string_view utf8, Color textColor,
                                Color background) {
    if (window_)
        window_->View()->DrawCharacters(x, y, utf8, textColor, background);
}

void QtPlatform::CreateCaret(int width, int height) {
    if (window_)
        window_->View()->CreateCaret(width, height);
}

void QtPlatform::DestroyCaret() {
    if (window_)
        window_->View()->DestroyCaret();
}

void QtPlatform::SetCaretPos(int x, int y) {
    if (window_)
        window_->View()->SetCaretPos(x, y);
}

void QtPlatform::ShowCaret() {
    if (window_)
        window_->View()->ShowCaret();
}

void QtPlatform::HideCaret() {
    if (window_)
        window_->View()->HideCaret();
}

// ---- scroll bar and menu -----------------------------------------------------------------

void QtPlatform::SetScrollRange(int low, int high, bool) {
    if (window_)
        window_->ScrollBar()->setRange(low, std::max(low, high));
}

// While the user holds a thumb the bar follows the mouse; the editor's position for it
// comes with the release.
void QtPlatform::SetScrollPos(int pos, bool) {
    if (window_ && !window_->ScrollBar()->isSliderDown())
        window_->ScrollBar()->setValue(pos);
}

void QtPlatform::SetHScrollRange(int high, int page) {
    if (!window_)
        return;
    window_->HScrollBar()->setRange(0, std::max(0, high));
    window_->HScrollBar()->setPageStep(std::max(1, page));
}

void QtPlatform::SetHScrollPos(int pos) {
    if (window_ && !window_->HScrollBar()->isSliderDown())
        window_->HScrollBar()->setValue(pos);
}

void QtPlatform::SetWindowTitle(const std::string &title) {
    if (window_)
        window_->setWindowTitle(ToQString(title));
}

void QtPlatform::EnableMenuItem(int id, bool enabled) {
    if (QAction *action = MenuAction(id))
        action->setEnabled(enabled);
}

void QtPlatform::CheckMenuItem(int id, bool checked) {
    checked_[id] = checked;
    if (QAction *action = MenuAction(id)) {
        // Only a checked item shows a mark; an unchecked one shows nothing at all.
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

bool QtPlatform::IsMenuItemEnabled(int id) const {
    QAction *action = MenuAction(id);
    return action && action->isEnabled();
}

bool QtPlatform::IsMenuItemChecked(int id) const {
    auto it = checked_.find(id);
    return it != checked_.end() && it->second;
}

void QtPlatform::MenuCommand(int id) {
    if (!window_)
        return;
    window_->FinishMenuHelp();
    // A checkable action toggles itself when triggered; the editor sets the marks.
    CheckMenuItem(id, IsMenuItemChecked(id));
    Send(WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// ---- status line -------------------------------------------------------------------------

void QtPlatform::SetStatusField(int fieldId, const std::string &text) {
    if (window_)
        window_->Status()->SetField(fieldId, text);
}

std::string QtPlatform::StatusField(int fieldId) const {
    return window_ ? window_->Status()->Field(fieldId) : std::string();
}

// ---- input state, timers, cursor, sound --------------------------------------------------

bool QtPlatform::IsKeyDown(int virtualKey) const {
    switch (virtualKey) {
    case VK_SHIFT:
        return modifiers_ & Qt::ShiftModifier;
    case VK_CONTROL:
        return modifiers_ & Qt::ControlModifier;
    case VK_MENU:
        return modifiers_ & Qt::AltModifier;
    case VK_LBUTTON:
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    default: {
        auto it = keysDown_.find(virtualKey);
        return it != keysDown_.end() && it->second;
    }
    }
}

void QtPlatform::SetTimer(int id, int milliseconds) {
    QTimer *&timer = timers_[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout,
                         [this, id] { Send(WM_TIMER, static_cast<WPARAM>(id), 0); });
    }
    timer->start(std::max(1, milliseconds));
}

void QtPlatform::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end())
        it->second->stop();
}

CursorKind QtPlatform::SetCursor(CursorKind cursor) {
    CursorKind previous = cursor_;
    if (cursor == previous)
        return previous;
    if (previous == CursorKind::Wait)
        QApplication::restoreOverrideCursor();
    if (cursor == CursorKind::Wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (window_)
        window_->View()->setCursor(cursor == CursorKind::IBeam ? Qt::IBeamCursor : Qt::ArrowCursor);
    cursor_ = cursor;
    return previous;
}

// The text view holds the mouse from a press to its release by itself.
void QtPlatform::CaptureMouse() {}
void QtPlatform::ReleaseMouse() {}

void QtPlatform::Beep(unsigned) { QApplication::beep(); }

void QtPlatform::SetClipboardText(const std::string &utf8) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

std::string QtPlatform::ClipboardText() const {
    return QGuiApplication::clipboard()->text().toStdString();
}

// ---- modal interaction -------------------------------------------------------------------

void QtPlatform::FileReserve::Take() {
    for (int &fd : fds_)
        if (fd < 0)
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void QtPlatform::FileReserve::Release() {
    for (int &fd : fds_)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

void QtPlatform::ReturnFocusTo(QWidget *parent) {
    // Without a window manager nobody gives the keyboard back to the window under a closed
    // modal; do it here, so typing goes on where it was.
    if (!parent)
        return;
    parent->activateWindow();
    if (window_ && parent == window_.data())
        window_->View()->setFocus(Qt::ActiveWindowFocusReason);
}

int QtPlatform::MessageBox(const std::string &text, const std::string &caption, unsigned flags) {
    if (windowless_) {
        std::fprintf(stderr, "vantor: %s: %s\n", caption.c_str(), text.c_str());
        switch (flags & MB_BUTTONMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
        }
    }
    ReserveFreed room(reserve_);
    QWidget *parent = DialogParent();
    int answer = RunMessageBox(parent, text, caption, flags);
    ReturnFocusTo(parent);
    return answer;
}

FileDialogResult QtPlatform::RunFileDialog(const FileDialogRequest &request) {
    if (windowless_)
        return {};
    ReserveFreed room(reserve_);
    QWidget *parent = DialogParent();
    FileDialogResult result = RunQtFileDialog(parent, request);
    ReturnFocusTo(parent);
    return result;
}

int QtPlatform::RunDialog(const DialogTemplate &dialog, DialogProc proc, void *userData) {
    if (windowless_)
        return -1;
    ReserveFreed room(reserve_);
    QWidget *parent = DialogParent();
    int code = RunTemplateDialog(parent, dialog, proc, userData);
    ReturnFocusTo(parent);
    return code;
}

DialogView *QtPlatform::OpenModelessDialog(const DialogTemplate &dialog, DialogProc proc,
                                           void *userData) {
    if (windowless_)
        return nullptr;
    return OpenModelessTemplateDialog(DialogParent(), dialog, proc, userData);
}

void QtPlatform::OpenHelp(const std::string &helpFile, HelpTopic topic, int section) {
    if (!help_)
        help_ = new HelpViewer(window_);
    help_->Open(HelpDocumentFor(helpFile), topic, section);
}

// ---- printer -----------------------------------------------------------------------------

PrintDialogResult QtPlatform::RunPrintDialog(const PrintDialogRequest &request) {
    if (windowless_)
        return {};
    QWidget *parent = DialogParent();
    PrintDialogResult result = printer_->RunDialog(parent, request);
    ReturnFocusTo(parent);
    return result;
}

std::string QtPlatform::DefaultPrinterName() { return QtPrinter::DefaultPrinterName(); }

int QtPlatform::StartPrintDocument(const PrintJobRequest &request) {
    return printer_->Start(request);
}

Rect QtPlatform::PrintableArea() const { return printer_->Area(); }

bool QtPlatform::SelectPrinterFont(int points, PrinterFont *font) {
    return printer_->SelectFont(points, font);
}

void QtPlatform::PrintText(int x, int y, std::string_view text) { printer_->Text(x, y, text); }

void QtPlatform::NewPrinterPage() { printer_->NewPage(); }

bool QtPlatform::EndPrintDocument() { return printer_->End(); }
std::string QtPlatform::PrintFailureReason() const { return printer_->Failure(); }

void QtPlatform::AbortPrintDocument() { printer_->Abort(); }

void QtPlatform::ProcessPendingMessages() { printer_->PassMessages(); }

// ---- process -----------------------------------------------------------------------------

QString QtPlatform::InstanceSocketName() {
    // A fixed per-user place that nobody else can open, so that every editor of this user
    // finds the running one whatever its TMPDIR says, and no other user can listen there.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !IsUserOnlyDirectory(FromQString(dir), true)) {
        const std::string own = UserTemporaryDirectory("/tmp");
        if (!MakeUserOnlyDirectory(own))
            return {}; // the name is taken by someone else: no hand-over, each start on its own
        dir = ToQString(own);
    }
    const QString platformName = QGuiApplication::platformName();
    const QString display = qEnvironmentVariable(
        platformName.startsWith(QStringLiteral("wayland")) ? "WAYLAND_DISPLAY" : "DISPLAY");
    return dir + QStringLiteral("/Vantor-") + QString::number(getuid()) +
           DesktopSuffix(platformName, display);
}

QString QtPlatform::DesktopSuffix(const QString &platformName, const QString &display) {
    QString name;
    if (platformName == QStringLiteral("xcb")) {
        name = display;
        // ":1.0" and ":1" are screens of one display.
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (colon >= 0 && dot > colon)
            name.truncate(dot);
    } else if (platformName.startsWith(QStringLiteral("wayland"))) {
        name = display.isEmpty() ? QStringLiteral("wayland-0") : display;
    }
    if (name.isEmpty())
        return {};
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return QLatin1Char('-') + name;
}

bool QtPlatform::SendHandoffToRunningEditor() {
    // Answered as soon as the running editor has read the hand-off file; any question about
    // its unsaved changes comes after that, so this start does not wait for the user.
    const QString name = InstanceSocketName();
    return !name.isEmpty() && InstanceChannel::Request(name, kHandoffRequest, 20000);
}

void QtPlatform::AcknowledgeHandoff(bool taken) {
    if (channel_)
        channel_->Acknowledge(taken);
}

bool QtPlatform::RunningEditorExists() {
    const QString name = InstanceSocketName();
    return !name.isEmpty() && InstanceChannel::Exists(name);
}

void QtPlatform::ActivateRunningEditor() {
    InstanceChannel::Request(InstanceSocketName(), kActivateRequest, 5000);
}

void QtPlatform::ListenForHandoffs() {
    if (channel_)
        return;
    const QString name = InstanceSocketName();
    if (name.isEmpty())
        return;
    channel_ = std::make_unique<InstanceChannel>([this] { Send(WM_HANDOFF_FILE, 0, 0); },
                                                 [this] { BringToFront(); });
    channel_->Listen(name);
}

void QtPlatform::StopListeningForHandoffs() { channel_.reset(); }

void QtPlatform::PostQuit(int code) {
    quitPosted_ = true;
    quitCode_ = code;
    if (running_)
        QCoreApplication::exit(code);
}

int QtPlatform::Run() {
    if (quitPosted_)
        return quitCode_;
    running_ = true;
    int code = QApplication::exec();
    running_ = false;
    return quitPosted_ ? quitCode_ : code;
}

} // namespace vantor
