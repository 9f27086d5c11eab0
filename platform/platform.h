// The one interface through which the core reaches the desktop. Two implementations:
// platform/qt (the real desktop) and platform/headless (in memory, for tests).
// Layer: the bottom of the core beside resources/, which it uses; it uses nothing else.
//
// The core receives everything as messages through MainWndProc (app/main_window.h); the
// platform turns its own events into those messages, in the order of a classic message loop:
// an accelerator key becomes WM_COMMAND (and no key-down), otherwise WM_KEYDOWN then WM_CHAR,
// then WM_KEYUP on release.
#pragma once

#include "platform/messages.h"
#include "resources/resources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

using Color = std::uint32_t; // 0x00BBGGRR

constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum class CursorKind { Arrow, IBeam, Wait };

enum class HelpTopic { Contents, Section, HelpOnHelp };

struct FileDialogRequest {
    bool save = false;   // save dialog (Save As) rather than open dialog
    std::string caption; // "Open file " / "Save As "
    // Display text, patterns ("*.NC", or several with a blank between them).
    std::vector<std::pair<std::string, std::string>> filters;
    // Beside each filter, the extension a typed name without one gets while it is chosen;
    // empty (or missing): defaultExtension.
    std::vector<std::string> filterExtensions;
    std::string fileName;      // the name the dialog starts with (Save As: the file's own)
    std::string customDisplay; // "Custom *.xyz", empty when there is none
    std::string customPattern; // "*.xyz"
    int filterIndex = 1;       // 0: custom, 1..n: the fixed filters
    std::string startDir;
    std::string defaultExtension; // added to a typed name without one (custom filter, ...)
    bool confirmCreate = true;    // ask before a name that does not exist is taken
    bool pathMustExist = true;
    bool confirmOverwrite = true; // ask before an existing file is taken for saving
};

struct FileDialogResult {
    bool chosen = false;
    std::string path;
    std::string title; // last component of path
};

// ---- printing ---------------------------------------------------------------------------

struct PrintDialogRequest {
    std::string pdfFile;           // the PDF file the dialog proposes for printing to a file
    bool selectionOffered = false; // "Selection" may be chosen (a block is marked)
    bool selectionChosen = false;  // and is preselected
};

struct PrintDialogResult {
    bool chosen = false;    // false: cancelled
    bool selection = false; // the user chose to print the selection
};

// Where a document goes: into pdfFile when it is given (the command line); otherwise to the
// printer or PDF file chosen in the last print dialog; otherwise to the system's default
// printer.
struct PrintJobRequest {
    std::string documentName;
    std::string pdfFile;
};

// Why a document could not be started (the code ReportDialogError explains).
enum PrinterError : int {
    PRINTER_OK = 0,
    PRINTER_NO_DEFAULT = 1,  // no printer was chosen and the system has no default printer
    PRINTER_UNAVAILABLE = 2, // the printer cannot take a document
    PRINTER_FILE_NOT_WRITABLE = 3,
};

// The printer font a line is drawn in, in device units.
struct PrinterFont {
    int lineHeight = 0; // height plus leading: the distance from one line to the next
    int charWidth = 0;  // every character's width (fixed pitch)
};

// A running dialog as its procedure sees it.
class DialogView {
  public:
    virtual ~DialogView() = default;
    virtual int ResourceId() const = 0;
    virtual void End(int code) = 0;
    virtual std::string GetText(int controlId) const = 0;
    virtual void SetText(int controlId, const std::string &text) = 0;
    virtual bool GetCheck(int controlId) const = 0;
    virtual void SetCheck(int controlId, bool checked) = 0;
    virtual void SetFocus(int controlId) = 0;
    virtual void Enable(int controlId, bool enabled) = 0;
    // List boxes. A selection made here sends nothing; one the user makes sends WM_COMMAND
    // with LBN_SELCHANGE in the high word.
    virtual void AddListItem(int controlId, const std::string &text) = 0;
    virtual void ClearList(int controlId) = 0;
    virtual int ListCount(int controlId) const = 0;
    virtual int ListSelection(int controlId) const = 0; // -1: none
    virtual void SetListSelection(int controlId, int index) = 0;
    // Timers of the dialog: WM_TIMER (wParam = timerId) about every `milliseconds`, the next
    // tick counted from the end of the last one's handling, so input and painting go on.
    virtual void SetTimer(int timerId, int milliseconds) = 0;
    virtual void KillTimer(int timerId) = 0;

    // Owner-drawn areas. Invalidate clears the area and has it painted: the procedure gets
    // WM_PAINT with the control id in wParam, also whenever the dialog is repainted. While it
    // handles that message it draws with DrawText in the fixed-pitch font (FontCellWidth,
    // FontCellHeight), at pixels from the area's top left corner.
    virtual void Invalidate(int controlId) = 0;
    virtual void DrawText(int controlId, int x, int y, std::string_view text, Color textColor,
                          Color background) = 0;
    // A control's size in pixels, origin 0,0: the room an owner-drawn area draws in.
    virtual Rect ControlRect(int controlId) const = 0;
    // A resizable dialog's procedure places its controls, in pixels of the dialog's client
    // area, when it gets WM_SIZE (lParam: the client area's width and height).
    virtual void MoveControl(int controlId, const Rect &bounds) = 0;

    // A scroll bar control. The user's actions on it reach the procedure as WM_VSCROLL
    // (LowWord(wParam) the scroll code, HighWord the thumb position, lParam the control id);
    // it moves only when the procedure sets its position. Keys pressed while it has the
    // focus reach the procedure as WM_KEYDOWN.
    virtual void SetScrollRange(int controlId, int low, int high) = 0;
    virtual void SetScrollPos(int controlId, int pos) = 0;

    // Lets waiting messages through, the user's input to this dialog included: a long job
    // that runs inside the procedure keeps the window painting and hears its Stop button.
    virtual void PassMessages() = 0;

    void *userData = nullptr; // the dialog procedure's own state
};

// A dialog procedure: WM_INITDIALOG once, then WM_COMMAND (LowWord(wParam) = control id,
// HighWord = notification), WM_PAINT (wParam = an owner-drawn area), WM_TIMER, WM_KEYDOWN,
// WM_VSCROLL, WM_SIZE (a resizable dialog), WM_LBUTTONDOWN (wParam = an owner-drawn area,
// lParam = the pixel clicked from its top left, x low, y high).
// Returns nonzero when it handled the message.
using DialogProc = LRESULT (*)(DialogView &view, unsigned message, WPARAM wParam, LPARAM lParam);

// Receives every message of the main window (MainWndProc).
using WindowProc = LRESULT (*)(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam);

// Receives the messages of the side pane: WM_PAINT, WM_SIZE (lParam its width and height),
// WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN (a key that is no accelerator: those are the main
// window's commands), WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
// WM_MOUSEMOVE (wParam the MK_ buttons held, lParam x low and y high, pixels of the pane) and
// WM_MOUSEWHEEL (HighWord(wParam) the signed turn, lParam the pointer as above).
using PaneProc = LRESULT (*)(unsigned message, WPARAM wParam, LPARAM lParam);

// A picture drawn with lines into an image, in software (the backplot): the same on every
// desktop, offscreen and headless.
class DrawingSurface {
  public:
    virtual ~DrawingSurface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Fill(Color color) = 0;
    virtual void SetPen(Color color, double width, bool dashed) = 0;
    virtual void Line(double x0, double y0, double x1, double y1) = 0;
    // A filled rectangle, and a short text in the desktop's small font with its top left at
    // (x, y) (labels of a picture).
    virtual void FillRect(double x, double y, double w, double h, Color color) {
        (void)x, (void)y, (void)w, (void)h, (void)color;
    }
    virtual void Text(double x, double y, std::string_view text, Color color) {
        (void)x, (void)y, (void)text, (void)color;
    }
    // Writes the image as a PNG file; false (and no file) when it could not be written.
    virtual bool SavePng(const std::string &path) = 0;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // ---- main window -------------------------------------------------------------------
    // Creates the main window with the menu and the status line; sends WM_CREATE.
    virtual bool CreateMainWindow(WindowProc proc) = 0;
    virtual void ShowMaximized() = 0;
    virtual void BringToFront() = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasFocus() const = 0;
    virtual Rect ClientRect() const = 0;         // client area, pixels, origin 0,0
    virtual Rect ClientRectOnScreen() const = 0; // the same in screen coordinates
    virtual Point CursorOnScreen() const = 0;
    // The main window's title bar: the file, whether it has unsaved changes, the program.
    virtual void SetWindowTitle(const std::string &title) = 0;

    // ---- drawing (a drawing context is open between BeginDraw and EndDraw) ------------------
    virtual void BeginDraw() = 0;
    virtual void EndDraw() = 0;
    // Cell width (average character width) and height of the fixed-pitch font.
    virtual int FontCellWidth() const = 0;
    virtual int FontCellHeight() const = 0;
    virtual void DrawText(int x, int y, std::string_view text, Color textColor,
                          Color background) = 0;
    // UTF-8 text, each character in its cells: two for an East Asian wide one, and the
    // combining marks after a character in its cells (base/utf8.h: CharCells).
    virtual void DrawCharacters(int x, int y, std::string_view utf8, Color textColor,
                                Color background) = 0;

    // ---- caret -------------------------------------------------------------------------
    virtual void CreateCaret(int width, int height) = 0;
    virtual void DestroyCaret() = 0;
    virtual void SetCaretPos(int x, int y) = 0;
    virtual void ShowCaret() = 0;
    virtual void HideCaret() = 0;

    // ---- vertical scroll bar -----------------------------------------------------------
    virtual void SetScrollRange(int low, int high, bool redraw) = 0;
    virtual void SetScrollPos(int pos, bool redraw) = 0;

    // ---- horizontal scroll bar: the first text column shown, 0..high, a page of `page` ----
    virtual void SetHScrollRange(int high, int page) = 0;
    virtual void SetHScrollPos(int pos) = 0;

    // ---- menu --------------------------------------------------------------------------
    virtual void EnableMenuItem(int id, bool enabled) = 0;
    virtual void CheckMenuItem(int id, bool checked) = 0;
    virtual bool IsMenuItemEnabled(int id) const = 0;
    virtual bool IsMenuItemChecked(int id) const = 0;

    // ---- status line -------------------------------------------------------------------
    virtual void SetStatusField(int fieldId, const std::string &text) = 0;
    virtual std::string StatusField(int fieldId) const = 0;

    // ---- input state, timers, cursor, sound -------------------------------------------
    virtual bool IsKeyDown(int virtualKey) const = 0;
    virtual void SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    virtual CursorKind SetCursor(CursorKind cursor) = 0; // returns the previous cursor
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual void Beep(unsigned kind) = 0;
    // The desktop's clipboard, as UTF-8 text.
    virtual void SetClipboardText(const std::string &utf8) = 0;
    virtual std::string ClipboardText() const = 0;
    // Whether it holds text (cheap: asked for the menu's state).
    virtual bool ClipboardHasText() const = 0;
    // A drawing surface of an image of width x height pixels.
    virtual std::unique_ptr<DrawingSurface> CreateDrawingSurface(int width, int height) = 0;

    // ---- the side pane: beside the text, in a splitter the user can drag ------------------
    // Shows the pane `width` pixels wide, its messages to `proc`; a null proc hides it.
    virtual void ShowSidePane(PaneProc proc, int width) { (void)proc, (void)width; }
    virtual bool SidePaneShown() const { return false; }
    // The pane's size in pixels, origin 0,0 (the user may have dragged the splitter).
    virtual Rect SidePaneRect() const { return {}; }
    // The pane gets WM_PAINT soon, and then shows its picture with PresentSidePane.
    virtual void InvalidateSidePane() {}
    virtual void PresentSidePane(DrawingSurface &picture) { (void)picture; }
    virtual bool SidePaneHasFocus() const { return false; }
    // The keyboard goes to the pane, or back to the text.
    virtual void FocusSidePane(bool pane) { (void)pane; }

    // ---- modal interaction -------------------------------------------------------------
    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(const std::string &text, const std::string &caption, unsigned flags) = 0;
    virtual FileDialogResult RunFileDialog(const FileDialogRequest &request) = 0;
    // Runs a dialog modally; returns the code given to DialogView::End, or -1 when the
    // dialog cannot be shown.
    virtual int RunDialog(const DialogTemplate &dialog, DialogProc proc, void *userData) = 0;
    // Opens a dialog beside the main window, which keeps taking its keys and messages (a
    // modeless window). The procedure gets WM_INITDIALOG, then its messages as they come;
    // End closes the window, and the view goes once the procedure has returned. Returns the
    // view, or null when it cannot be shown.
    virtual DialogView *OpenModelessDialog(const DialogTemplate &dialog, DialogProc proc,
                                           void *userData) = 0;
    virtual void OpenHelp(const std::string &helpFile, HelpTopic topic, int section) = 0;

    // ---- printer (one document at a time) ---------------------------------------------------
    // The system's print dialog with page numbers off and printing to a PDF file offered.
    // The choice (printer or PDF file, copies, paper) is kept for the next document.
    virtual PrintDialogResult RunPrintDialog(const PrintDialogRequest &request) = 0;
    // The name of the system's default printer; empty when there is none.
    virtual std::string DefaultPrinterName() = 0;
    // Starts a document on its first page; PRINTER_OK or why it could not start.
    virtual int StartPrintDocument(const PrintJobRequest &request) = 0;
    // The page's printable area less the margins, device units, origin at its top left.
    virtual Rect PrintableArea() const = 0;
    // Selects the system's fixed-pitch font at a point size; false when none could be made.
    virtual bool SelectPrinterFont(int points, PrinterFont *font) = 0;
    // Draws a line of text (one byte a character) with the top of its line at y.
    virtual void PrintText(int x, int y, std::string_view text) = 0;
    virtual void NewPrinterPage() = 0;
    // Draws a picture into `area` of the page (device units), as large as fits in its shape.
    virtual void PrintPicture(DrawingSurface &picture, const Rect &area) {
        (void)picture, (void)area;
    }
    // Ends the document and forgets the dialog's choice: true when the document reached the
    // printer or its PDF file in full (a PDF file appears only then).
    virtual bool EndPrintDocument() = 0;
    // Drops the document: nothing of it is printed and no file is left.
    virtual void AbortPrintDocument() = 0;
    // Why the last document could not be started or ended, in words (the call that failed
    // and the system's reason); empty when there is nothing more to say.
    virtual std::string PrintFailureReason() const { return {}; }
    // Lets waiting window messages (painting, timers) through while a document is printed
    // or a long load runs; input waits until it is done.
    virtual void ProcessPendingMessages() = 0;

    // ---- process -------------------------------------------------------------------------
    // Sends the hand-off request (message 153) to an editor of this user that is already
    // running and waits until it has read the hand-off file. False when no editor answers
    // or it could not take the file.
    virtual bool SendHandoffToRunningEditor() = 0;
    // The answer to the hand-off request being handled: the hand-off file was read (taken)
    // or not. The later start ends on it; the file itself is opened afterwards.
    virtual void AcknowledgeHandoff(bool taken) = 0;
    // Whether an editor of this user is already running.
    virtual bool RunningEditorExists() = 0;
    // Asks the running editor to come to the front.
    virtual void ActivateRunningEditor() = 0;
    // Starts answering hand-off requests of later instances (after the window exists).
    virtual void ListenForHandoffs() = 0;
    // Stops answering them: the editor is ending, a later start must not hand over to it.
    virtual void StopListeningForHandoffs() = 0;
    virtual void PostQuit(int code) = 0;
    // Runs the message loop until PostQuit; returns its code.
    virtual int Run() = 0;
};

// The platform the core talks to; set once by main() or a test fixture.
Platform &Plat();
void SetPlatform(Platform *platform);

// Messages the core sends its own main window (a key a handler passes on, a replayed macro)
// are a direct, synchronous call of the window procedure the shell registers here.
void SetMainWindowProc(WindowProc proc);
LRESULT SendToMain(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

} // namespace vantor
