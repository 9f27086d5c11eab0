// The platform in memory: a grid of cells that records every character drawn with its
// colours, a caret, a scroll bar, menus, timers fired by the caller, and scripted answers for
// message boxes, file dialogs and dialogs. Anything asked that was not scripted is recorded
// in Failures() and answered with Cancel.
#pragma once

#include "platform/platform.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantor {

struct Cell {
    char ch = ' '; // the byte drawn; '?' for a character drawn as UTF-8 past ASCII
    Color text = kBlack;
    Color background = kWhite;
    // The character drawn (Latin-1 for DrawText); 0 in the second cell of a wide one.
    char32_t code = U' ';
};

struct ShownMessageBox {
    std::string text, caption;
    unsigned flags = 0;
    int answer = 0;
};

struct ScriptedMessageBox {
    int answer = IDOK;
    std::string expectText;           // when not empty, the box's text must contain it
    std::function<void()> whileShown; // what happens while the box waits for its answer
};

class HeadlessDialog;

struct ScriptedDialog {
    int resourceId = 0;
    // Runs after WM_INITDIALOG: fills fields, ticks boxes, presses buttons.
    std::function<void(HeadlessDialog &)> actions;
};

class HeadlessDialog : public DialogView {
  public:
    HeadlessDialog(const DialogTemplate &t, DialogProc proc, class HeadlessPlatform &platform);
    int ResourceId() const override { return template_.resourceId; }
    void End(int code) override;
    std::string GetText(int controlId) const override;
    void SetText(int controlId, const std::string &text) override;
    bool GetCheck(int controlId) const override;
    void SetCheck(int controlId, bool checked) override;
    void SetFocus(int controlId) override { focus_ = controlId; }
    void Enable(int controlId, bool enabled) override { enabled_[controlId] = enabled; }
    bool IsEnabled(int controlId) const {
        auto it = enabled_.find(controlId);
        return it == enabled_.end() || it->second;
    }
    void AddListItem(int controlId, const std::string &text) override;
    void ClearList(int controlId) override;
    int ListCount(int controlId) const override;
    int ListSelection(int controlId) const override;
    void SetListSelection(int controlId, int index) override;
    void SetTimer(int timerId, int milliseconds) override { timers_[timerId] = milliseconds; }
    void KillTimer(int timerId) override { timers_.erase(timerId); }
    void Invalidate(int controlId) override;
    void DrawText(int controlId, int x, int y, std::string_view text, Color textColor,
                  Color background) override;
    // From the template: a dialog unit is a quarter of a cell wide and an eighth of it high.
    Rect ControlRect(int controlId) const override;
    void MoveControl(int controlId, const Rect &bounds) override { moved_[controlId] = bounds; }
    // Where the procedure last placed a control (its template place until then, in pixels).
    Rect ControlBounds(int controlId) const;
    void SetScrollRange(int controlId, int low, int high) override;
    void SetScrollPos(int controlId, int pos) override { scrollPos_[controlId] = pos; }
    void PassMessages() override;

    // What a user does. Type() applies the field's input filter keystroke by keystroke.
    void Type(int controlId, const std::string &text);
    void Clear(int controlId) { texts_[controlId].clear(); }
    void Tick(int controlId, bool on = true);
    void Click(int controlId);
    // Alt with a letter: the control whose mnemonic it is acts as when clicked (a check box
    // toggles). False when no control has that mnemonic.
    bool PressAlt(char letter);
    void PressEnter(); // the default button
    void PressEscape();
    void Repaint(); // the dialog uncovered: its owner-drawn areas are painted again
    void Send(unsigned message, WPARAM wParam, LPARAM lParam);
    // The user picks entry `index` of a list (LBN_SELCHANGE goes to the procedure).
    void SelectListItem(int controlId, int index);
    // One tick of a running dialog timer; false when that timer does not run.
    bool FireTimer(int timerId);
    // Ticks the timer until it stops or the dialog ends, at most maxTicks times; returns the
    // number of ticks.
    int RunTimer(int timerId, int maxTicks);
    // A key pressed while the dialog has the focus (WM_KEYDOWN).
    void Key(int virtualKey);
    // The user's action on a scroll bar control (WM_VSCROLL).
    void Scroll(int controlId, int code, int position = 0);
    // A click in an owner-drawn area at pixel x, y from its top left (WM_LBUTTONDOWN).
    void ClickArea(int controlId, int x, int y);
    // The user makes a resizable dialog's client area width x height pixels (WM_SIZE).
    void Resize(int width, int height);
    // What happens while the procedure lets waiting messages through (PassMessages): the
    // user's clicks and the timer ticks that came meanwhile.
    void WhilePassing(std::function<void(HeadlessDialog &)> pass) {
        whilePassing_ = std::move(pass);
    }

    bool Ended() const { return ended_; }
    int EndCode() const { return endCode_; }
    int Focus() const { return focus_; }
    const DialogTemplate &Template() const { return template_; }
    std::vector<std::string> ListItems(int controlId) const;
    bool TimerRuns(int timerId) const { return timers_.count(timerId) > 0; }
    // What an owner-drawn area shows, in cells of the fixed-pitch font from its top left.
    const Cell &AreaCell(int controlId, int column, int row) const;
    std::string AreaRowText(int controlId, int row) const; // without trailing blanks
    int ScrollPos(int controlId) const;
    std::pair<int, int> ScrollRange(int controlId) const;
    int Passes() const { return passes_; } // calls of PassMessages

  private:
    const DialogTemplate &template_;
    DialogProc proc_;
    HeadlessPlatform &platform_;
    std::map<int, std::string> texts_;
    std::map<int, bool> checks_;
    std::map<int, bool> enabled_;
    std::map<int, std::vector<std::string>> lists_;
    std::map<int, int> selections_;
    std::map<int, std::map<std::pair<int, int>, Cell>> areas_; // (row, column) -> cell
    int painting_ = -1;
    std::map<int, std::pair<int, int>> scrollRanges_;
    std::map<int, int> scrollPos_;
    std::map<int, Rect> moved_;
    std::function<void(HeadlessDialog &)> whilePassing_;
    int passes_ = 0;
    std::map<int, int> timers_;
    int focus_ = -1;
    bool ended_ = false;
    int endCode_ = 0;
};

// A page of a printed document: the lines in the order they were drawn.
struct PrintedLine {
    int x = 0, y = 0; // device units, y the top of the line
    int points = 0;   // the font's point size
    std::string text;
};

struct PrintedDocument {
    std::string name;
    std::string target; // "pdf:" + file, or the printer's name
    std::vector<std::vector<PrintedLine>> pages;
    // Pictures printed: the page, the area, and the lines drawn in the picture.
    struct Picture {
        size_t page;
        Rect area;
        size_t strokes;
    };
    std::vector<Picture> pictures;
    bool ended = false, aborted = false;
};

struct ScriptedPrintDialog {
    bool chosen = true;
    bool selection = false;
    std::string printer; // the printer chosen; empty: the default printer
};

// A drawing surface that keeps the lines drawn on it with their pen, for tests to read.
class HeadlessDrawingSurface : public DrawingSurface {
  public:
    struct Stroke {
        double X0, Y0, X1, Y1;
        Color Pen;
        double Width;
        bool Dashed;
    };
    HeadlessDrawingSurface(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Fill(Color color) override {
        Background = color;
        Strokes.clear();
        Texts.clear();
    }
    void SetPen(Color color, double width, bool dashed) override {
        pen_ = color, penWidth_ = width, dashed_ = dashed;
    }
    void Line(double x0, double y0, double x1, double y1) override {
        Strokes.push_back({x0, y0, x1, y1, pen_, penWidth_, dashed_});
    }
    void Text(double x, double y, std::string_view text, Color color) override {
        Texts.push_back({x, y, std::string(text), color});
    }
    bool SavePng(const std::string &) override { return false; } // no raster here
    struct Label {
        double X, Y;
        std::string Text;
        Color Pen;
    };
    Color Background = kWhite;
    std::vector<Stroke> Strokes;
    std::vector<Label> Texts;

  private:
    int width_, height_;
    Color pen_ = kBlack;
    double penWidth_ = 1;
    bool dashed_ = false;
};

class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform(int clientWidth = 800, int clientHeight = 600, int cellWidth = 8,
                     int cellHeight = 16);

    // ---- Platform -----------------------------------------------------------------------
    bool CreateMainWindow(WindowProc proc) override;
    void ShowMaximized() override; // sends WM_SIZE and WM_SETFOCUS, as a window shown does
    void BringToFront() override { ++broughtToFront_; }
    void DestroyMainWindow() override;
    bool HasFocus() const override { return focus_; }
    Rect ClientRect() const override { return {0, 0, width_, height_}; }
    Rect ClientRectOnScreen() const override;
    Point CursorOnScreen() const override { return cursor_; }
    void SetWindowTitle(const std::string &title) override { title_ = title; }
    void BeginDraw() override { ++drawDepth_; }
    void EndDraw() override { --drawDepth_; }
    int FontCellWidth() const override { return cellWidth_; }
    int FontCellHeight() const override { return cellHeight_; }
    void DrawText(int x, int y, std::string_view text, Color textColor, Color background) override;
    void DrawCharacters(int x, int y, std::string_view utf8, Color textColor,
                        Color background) override;
    void CreateCaret(int width, int height) override;
    void DestroyCaret() override {
        caretExists_ = false;
        caretShowCount_ = 0;
    }
    void SetCaretPos(int x, int y) override { caretX_ = x, caretY_ = y; }
    void ShowCaret() override { ++caretShowCount_; }
    void HideCaret() override { --caretShowCount_; }
    void SetScrollRange(int low, int high, bool) override { scrollLow_ = low, scrollHigh_ = high; }
    void SetScrollPos(int pos, bool) override { scrollPos_ = pos; }
    void SetHScrollRange(int high, int page) override { hScrollHigh_ = high, hScrollPage_ = page; }
    void SetHScrollPos(int pos) override { hScrollPos_ = pos; }
    void EnableMenuItem(int id, bool enabled) override { menuEnabled_[id] = enabled; }
    void CheckMenuItem(int id, bool checked) override { menuChecked_[id] = checked; }
    bool IsMenuItemEnabled(int id) const override;
    bool IsMenuItemChecked(int id) const override;
    void SetStatusField(int fieldId, const std::string &text) override { status_[fieldId] = text; }
    std::string StatusField(int fieldId) const override;
    bool IsKeyDown(int virtualKey) const override { return keysDown_.count(virtualKey) > 0; }
    void SetTimer(int id, int milliseconds) override { timers_[id] = milliseconds; }
    void KillTimer(int id) override { timers_.erase(id); }
    CursorKind SetCursor(CursorKind cursor) override;
    void CaptureMouse() override { captured_ = true; }
    void ReleaseMouse() override { captured_ = false; }
    void Beep(unsigned) override { ++beeps_; }
    void SetClipboardText(const std::string &utf8) override { clipboard_ = utf8; }
    std::string ClipboardText() const override { return clipboard_; }
    bool ClipboardHasText() const override { return !clipboard_.empty(); }
    std::unique_ptr<DrawingSurface> CreateDrawingSurface(int width, int height) override {
        return std::make_unique<HeadlessDrawingSurface>(width, height);
    }
    void ShowSidePane(PaneProc proc, int width) override;
    bool SidePaneShown() const override { return paneProc_ != nullptr; }
    Rect SidePaneRect() const override {
        return paneProc_ ? Rect{0, 0, paneWidth_, height_} : Rect{};
    }
    void InvalidateSidePane() override { paneInvalid_ = paneProc_ != nullptr; }
    void PresentSidePane(DrawingSurface &picture) override;
    bool SidePaneHasFocus() const override { return paneProc_ && paneFocus_; }
    void FocusSidePane(bool pane) override;
    void PrintPicture(DrawingSurface &picture, const Rect &area) override;
    int MessageBox(const std::string &text, const std::string &caption, unsigned flags) override;
    FileDialogResult RunFileDialog(const FileDialogRequest &request) override;
    int RunDialog(const DialogTemplate &dialog, DialogProc proc, void *userData) override;
    DialogView *OpenModelessDialog(const DialogTemplate &dialog, DialogProc proc,
                                   void *userData) override;
    void OpenHelp(const std::string &helpFile, HelpTopic topic, int section) override;
    PrintDialogResult RunPrintDialog(const PrintDialogRequest &request) override;
    std::string DefaultPrinterName() override { return defaultPrinter_; }
    int StartPrintDocument(const PrintJobRequest &request) override;
    Rect PrintableArea() const override { return {0, 0, printWidth_, printHeight_}; }
    bool SelectPrinterFont(int points, PrinterFont *font) override;
    void PrintText(int x, int y, std::string_view text) override;
    void NewPrinterPage() override;
    bool EndPrintDocument() override;
    void AbortPrintDocument() override;
    void ProcessPendingMessages() override;
    bool SendHandoffToRunningEditor() override { return runningEditor_ && runningEditorTakes_; }
    bool RunningEditorExists() override { return runningEditor_; }
    void ActivateRunningEditor() override { ++activations_; }
    void AcknowledgeHandoff(bool taken) override { handoffAnswers_.push_back(taken); }
    void ListenForHandoffs() override { listening_ = true; }
    void StopListeningForHandoffs() override { listening_ = false; }
    void PostQuit(int code) override { quit_ = true, quitCode_ = code; }
    int Run() override { return quitCode_; }

    // ---- what a test drives -------------------------------------------------------------
    WindowProc Proc() const { return proc_; }
    LRESULT Send(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A key press as the desktop delivers it (accelerators first), then its key-up.
    void PressKey(int virtualKey, bool shift = false, bool ctrl = false, char text = 0);
    void TypeText(const std::string &text); // printable characters, Enter as '\n'
    void SetKeyDown(int virtualKey, bool down);
    void FireTimer(int id);
    // The side pane: a message to it, its paint when it was invalidated (true then), a key
    // pressed in it (accelerators first), and the splitter dragged to a new width.
    LRESULT SendToPane(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PaintSidePane();
    void PressKeyInPane(int virtualKey, bool shift = false, bool ctrl = false);
    void DragSplitter(int paneWidth);
    bool SidePaneInvalid() const { return paneInvalid_; }
    // The lines of the picture the pane showed last.
    const std::vector<HeadlessDrawingSurface::Stroke> &PaneStrokes() const { return paneStrokes_; }
    const std::vector<HeadlessDrawingSurface::Label> &PaneTexts() const { return paneTexts_; }
    int PanePresents() const { return panePresents_; }
    void SetCursorOnScreen(Point p) { cursor_ = p; }
    void Resize(int clientWidth, int clientHeight); // sends WM_SIZE
    void SetFocused(bool focused) { focus_ = focused; }
    void SetRunningEditor(bool running) { runningEditor_ = running; }
    // The running editor answers a hand-over with "not taken" (it is ending).
    void SetRunningEditorTakes(bool takes) { runningEditorTakes_ = takes; }

    void ExpectMessageBox(int answer, const std::string &expectText = "",
                          std::function<void()> whileShown = nullptr);
    void ExpectFileDialog(const std::string &path); // empty path: cancelled
    void ExpectDialog(int resourceId, std::function<void(HeadlessDialog &)> actions);
    // The modeless dialog of `resourceId` that is open, or null: a test clicks in it, fires
    // its timers and types into the main window meanwhile.
    HeadlessDialog *OpenDialog(int resourceId);
    // Makes the next dialog fail to show (RunDialog returns -1).
    void FailNextDialog() { failNextDialog_ = true; }

    // The printer: a page of width x height device units at 600 dots an inch (a font of p
    // points is 10p high and 5p wide), its default printer's name (empty: none), the next
    // print dialog's answer, a start that fails with a code, an end that fails, and what runs
    // while a document lets waiting messages through.
    void SetPrintableArea(int width, int height) { printWidth_ = width, printHeight_ = height; }
    void SetDefaultPrinter(const std::string &name) { defaultPrinter_ = name; }
    void ExpectPrintDialog(ScriptedPrintDialog answer) { printScript_.push_back(answer); }
    void FailNextPrintStart(int code) { failPrintStart_ = code; }
    void FailNextPrintEnd() { failPrintEnd_ = true; }
    void WhilePrinting(std::function<void()> pending) { whilePrinting_ = std::move(pending); }

    // ---- what a test reads --------------------------------------------------------------
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    const Cell &CellAt(int column, int row) const;
    std::string RowText(int row) const; // the whole grid row
    // The row's characters as UTF-8 (each wide character once), without trailing blanks.
    std::string RowCharacters(int row) const;
    std::string RowTextTrimmed(int row) const; // without trailing blanks
    int CaretColumn() const { return caretX_ / cellWidth_; }
    int CaretRow() const { return caretY_ / cellHeight_; }
    bool CaretVisible() const { return caretExists_ && caretShowCount_ > 0; }
    int ScrollHigh() const { return scrollHigh_; }
    int ScrollPosition() const { return scrollPos_; }
    int HScrollHigh() const { return hScrollHigh_; }
    int HScrollPage() const { return hScrollPage_; }
    int HScrollPosition() const { return hScrollPos_; }
    const std::string &WindowTitle() const { return title_; }
    CursorKind Cursor() const { return cursorKind_; }
    int Beeps() const { return beeps_; }
    bool Captured() const { return captured_; }
    bool Maximized() const { return maximized_; }
    bool Quit() const { return quit_; }
    int QuitCode() const { return quitCode_; }
    bool WindowExists() const { return windowExists_; }
    int Activations() const { return activations_; }
    bool Listening() const { return listening_; }
    // The answers given to hand-off requests, in order (true: the hand-off file was taken).
    const std::vector<bool> &HandoffAnswers() const { return handoffAnswers_; }
    const std::map<int, int> &Timers() const { return timers_; }
    const std::vector<ShownMessageBox> &MessageBoxes() const { return shownBoxes_; }
    const std::vector<FileDialogRequest> &FileDialogs() const { return fileRequests_; }
    const std::vector<int> &DialogsRun() const { return dialogsRun_; }
    struct HelpRequest {
        std::string file;
        HelpTopic topic;
        int section;
    };
    const std::vector<HelpRequest> &HelpRequests() const { return helpRequests_; }
    const std::vector<PrintDialogRequest> &PrintDialogs() const { return printRequests_; }
    const std::vector<PrintedDocument> &PrintedDocuments() const { return printed_; }
    bool PrintDocumentOpen() const { return printOpen_; }
    int PendingMessagePasses() const { return pendingPasses_; }
    // Everything asked that no script answered, and scripts left unused.
    std::vector<std::string> Failures() const;
    void ClearFailures() { failures_.clear(); }

  private:
    friend class HeadlessDialog;
    void ResizeGrid();

    int width_, height_, cellWidth_, cellHeight_;
    int columns_ = 0, rows_ = 0;
    std::vector<Cell> grid_;
    WindowProc proc_ = nullptr;
    bool windowExists_ = false, maximized_ = false, focus_ = true;
    int broughtToFront_ = 0, drawDepth_ = 0;
    bool caretExists_ = false;
    int caretShowCount_ = 0, caretX_ = 0, caretY_ = 0;
    int scrollLow_ = 0, scrollHigh_ = 0, scrollPos_ = 0;
    int hScrollHigh_ = 0, hScrollPage_ = 1, hScrollPos_ = 0;
    std::string title_;
    std::map<int, bool> menuEnabled_, menuChecked_;
    std::map<int, std::string> status_;
    std::set<int> keysDown_;
    std::map<int, int> timers_;
    CursorKind cursorKind_ = CursorKind::IBeam;
    bool captured_ = false;
    int beeps_ = 0;
    std::string clipboard_;
    Point cursor_;
    std::deque<ScriptedMessageBox> boxScript_;
    std::vector<ShownMessageBox> shownBoxes_;
    std::deque<std::string> fileScript_;
    std::vector<FileDialogRequest> fileRequests_;
    std::deque<ScriptedDialog> dialogScript_;
    std::vector<std::unique_ptr<HeadlessDialog>> modeless_; // ended ones go at the next open
    std::vector<int> dialogsRun_;
    bool failNextDialog_ = false;
    std::vector<HelpRequest> helpRequests_;
    bool runningEditor_ = false, runningEditorTakes_ = true, listening_ = false;
    int activations_ = 0;
    std::vector<bool> handoffAnswers_;
    bool quit_ = false;
    int quitCode_ = 0;
    int printWidth_ = 4250, printHeight_ = 6300;
    std::string defaultPrinter_ = "Headless Printer";
    std::deque<ScriptedPrintDialog> printScript_;
    std::vector<PrintDialogRequest> printRequests_;
    std::string chosenPrinter_; // the last print dialog's choice, until the document ends
    std::vector<PrintedDocument> printed_;
    bool printOpen_ = false;
    int printPoints_ = 0;
    int failPrintStart_ = PRINTER_OK;
    bool failPrintEnd_ = false;
    std::function<void()> whilePrinting_;
    int pendingPasses_ = 0;
    std::vector<std::string> failures_;
    PaneProc paneProc_ = nullptr;
    int paneWidth_ = 0, panePresents_ = 0;
    bool paneInvalid_ = false, paneFocus_ = false;
    std::vector<HeadlessDrawingSurface::Stroke> paneStrokes_;
    std::vector<HeadlessDrawingSurface::Label> paneTexts_;
};

} // namespace vantor
