// The real desktop: the platform interface on Qt Widgets.
#pragma once

#include "platform/platform.h"

#include <QPointer>
#include <QString>
#include <Qt>

#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QScrollBar;
class QTimer;
class QWidget;

namespace vantor {

class HelpViewer;
class InstanceChannel;
class MainWindow;
class QtPrinter;
class StatusBar;
class TextView;

class QtPlatform : public Platform {
  public:
    QtPlatform();
    ~QtPlatform() override;
    QtPlatform(const QtPlatform &) = delete;
    QtPlatform &operator=(const QtPlatform &) = delete;

    // ---- Platform -----------------------------------------------------------------------
    bool CreateMainWindow(WindowProc proc) override;
    void ShowMaximized() override;
    void BringToFront() override;
    void DestroyMainWindow() override;
    bool HasFocus() const override;
    Rect ClientRect() const override;
    Rect ClientRectOnScreen() const override;
    Point CursorOnScreen() const override;
    void SetWindowTitle(const std::string &title) override;
    void BeginDraw() override;
    void EndDraw() override;
    int FontCellWidth() const override;
    int FontCellHeight() const override;
    void DrawText(int x, int y, std::string_view text, Color textColor, Color background) override;
    void DrawCharacters(int x, int y, std::string_view utf8, Color textColor,
                        Color background) override;
    void CreateCaret(int width, int height) override;
    void DestroyCaret() override;
    void SetCaretPos(int x, int y) override;
    void ShowCaret() override;
    void HideCaret() override;
    void SetScrollRange(int low, int high, bool redraw) override;
    void SetScrollPos(int pos, bool redraw) override;
    void SetHScrollRange(int high, int page) override;
    void SetHScrollPos(int pos) override;
    void EnableMenuItem(int id, bool enabled) override;
    void CheckMenuItem(int id, bool checked) override;
    bool IsMenuItemEnabled(int id) const override;
    bool IsMenuItemChecked(int id) const override;
    void SetStatusField(int fieldId, const std::string &text) override;
    std::string StatusField(int fieldId) const override;
    bool IsKeyDown(int virtualKey) const override;
    void SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    CursorKind SetCursor(CursorKind cursor) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void Beep(unsigned kind) override;
    void SetClipboardText(const std::string &utf8) override;
    std::string ClipboardText() const override;
    bool ClipboardHasText() const override { return clipboardHasText_; }
    std::unique_ptr<DrawingSurface> CreateDrawingSurface(int width, int height) override;
    void ShowSidePane(PaneProc proc, int width) override;
    bool SidePaneShown() const override;
    Rect SidePaneRect() const override;
    void InvalidateSidePane() override;
    void PresentSidePane(DrawingSurface &picture) override;
    bool SidePaneHasFocus() const override;
    void FocusSidePane(bool pane) override;
    void PrintPicture(DrawingSurface &picture, const Rect &area) override;
    int MessageBox(const std::string &text, const std::string &caption, unsigned flags) override;
    FileDialogResult RunFileDialog(const FileDialogRequest &request) override;
    int RunDialog(const DialogTemplate &dialog, DialogProc proc, void *userData) override;
    DialogView *OpenModelessDialog(const DialogTemplate &dialog, DialogProc proc,
                                   void *userData) override;
    void OpenHelp(const std::string &helpFile, HelpTopic topic, int section) override;
    PrintDialogResult RunPrintDialog(const PrintDialogRequest &request) override;
    std::string DefaultPrinterName() override;
    int StartPrintDocument(const PrintJobRequest &request) override;
    Rect PrintableArea() const override;
    bool SelectPrinterFont(int points, PrinterFont *font) override;
    void PrintText(int x, int y, std::string_view text) override;
    void NewPrinterPage() override;
    bool EndPrintDocument() override;
    std::string PrintFailureReason() const override;
    void AbortPrintDocument() override;
    void ProcessPendingMessages() override;
    bool SendHandoffToRunningEditor() override;
    void AcknowledgeHandoff(bool taken) override;
    bool RunningEditorExists() override;
    void ActivateRunningEditor() override;
    void ListenForHandoffs() override;
    void StopListeningForHandoffs() override;
    void PostQuit(int code) override;
    int Run() override;

    // A job run from the command line has no window: a message box is written to standard
    // error (and answered No or Cancel), and no dialog is shown.
    void SetWindowless(bool windowless) { windowless_ = windowless; }

    // ---- for the widgets and for tests ----------------------------------------------------
    // Sends a message to the main window procedure (nothing before the window exists).
    LRESULT Send(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
    WindowProc Proc() const { return proc_; }
    PaneProc PaneProcedure() const { return paneProc_; }
    // The picture of a drawing surface of this platform (a copy: it stays as it is).
    static QImage ImageOfSurface(DrawingSurface &surface);
    // The modifier state of the input event being handled.
    void NoteModifiers(Qt::KeyboardModifiers modifiers) { modifiers_ = modifiers; }
    void NoteKey(int virtualKey, bool down);

    QMainWindow *Window() const;
    QWidget *TextWidget() const;
    QScrollBar *ScrollBar() const;
    QScrollBar *HScrollBar() const;
    QAction *MenuAction(int id) const;
    QLabel *StatusLabel(int fieldId) const;
    QWidget *HelpWindow() const;
    // The widget modal boxes and dialogs belong to: the main window when it exists.
    QWidget *DialogParent() const;
    void ReturnFocusTo(QWidget *parent);
    // The name of the per-user socket later instances reach this editor on.
    static QString InstanceSocketName();
    // What tells this user's desktops apart in that name: an editor on one X display or
    // Wayland session is not the running editor of another. Empty off any real desktop.
    static QString DesktopSuffix(const QString &platformName, const QString &display);

  private:
    // Kept from the clipboard's change signal: asking the desktop at each message costs.
    bool clipboardHasText_ = false;
    friend class MainWindow;
    void MenuCommand(int id);

    // A few file descriptors held back for the modal boxes and dialogs: one that comes up
    // because the process ran out of files needs some to draw (the display's shared images,
    // the font files) and to take keys; with none it showed an empty box that Enter did not
    // close. Given up while a box is up, taken again after it.
    class FileReserve {
      public:
        FileReserve() { Take(); }
        ~FileReserve() { Release(); }
        FileReserve(const FileReserve &) = delete;
        FileReserve &operator=(const FileReserve &) = delete;
        void Take();
        void Release();

      private:
        int fds_[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    };
    // Holds the reserve's files free while it lives.
    struct ReserveFreed {
        explicit ReserveFreed(FileReserve &r) : reserve(r) { reserve.Release(); }
        ~ReserveFreed() { reserve.Take(); }
        ReserveFreed(const ReserveFreed &) = delete;
        ReserveFreed &operator=(const ReserveFreed &) = delete;
        FileReserve &reserve;
    };
    FileReserve reserve_;

    WindowProc proc_ = nullptr;
    PaneProc paneProc_ = nullptr;
    QPointer<MainWindow> window_;
    QPointer<MainWindow> destroyed_; // hidden, deleted from the event loop or with the platform
    std::map<int, QTimer *> timers_;
    std::map<int, bool> checked_;
    CursorKind cursor_ = CursorKind::IBeam;
    Qt::KeyboardModifiers modifiers_;
    std::map<int, bool> keysDown_;
    QPointer<HelpViewer> help_;
    std::unique_ptr<InstanceChannel> channel_;
    std::unique_ptr<QtPrinter> printer_;
    bool windowless_ = false;
    bool running_ = false, quitPosted_ = false;
    int quitCode_ = 0;
};

} // namespace vantor
