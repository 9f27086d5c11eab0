// The main window's widgets: the character-cell text view with its caret, the vertical scroll
// bar beside it, the status bar laid over the bottom of the client area, and the menu bar.
#pragma once

#include "platform/platform.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QRawFont>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;

namespace vantor {

class QtPlatform;

// Pixel sizes of dialog units for a font, as the templates are measured: a horizontal unit is
// a quarter of the average character width, a vertical unit an eighth of the character height.
struct DialogUnits {
    explicit DialogUnits(const QFont &font);
    int X(int du) const { return (du * averageWidth + 2) / 4; }
    int Y(int du) const { return (du * height + 4) / 8; }
    int averageWidth;
    int height;
};

class TextView : public QWidget {
  public:
    TextView(QtPlatform &platform, QWidget *parent);

    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    const QImage &Image() const { return image_; }

    void BeginDraw();
    void EndDraw();
    void DrawText(int x, int y, std::string_view text, Color textColor, Color background);
    void DrawCharacters(int x, int y, std::string_view utf8, Color textColor, Color background);

    void CreateCaret(int width, int height);
    void DestroyCaret();
    void SetCaretPos(int x, int y);
    void ShowCaret() { ++caretShowCount_, CaretChanged(); }
    void HideCaret() { --caretShowCount_, CaretChanged(); }
    bool CaretVisible() const { return caretExists_ && caretShowCount_ > 0; }
    QRect CaretRect() const { return {caretX_, caretY_, caretWidth_, caretHeight_}; }

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void SendMouse(unsigned message, QMouseEvent *event);
    void CaretChanged();

    QtPlatform &platform_;
    // Glyphs of the 256 bytes, looked up once: a run is drawn as glyphs placed one per cell,
    // never shaped as text. A byte the font has no glyph for is drawn as text (with the font
    // fallback that brings); control characters and blanks draw nothing.
    void BuildGlyphTable();
    void DrawGlyphs(int x, int y, std::string_view text);

    QFont font_;
    QRawFont rawFont_;
    quint32 glyphOf_[256] = {};
    bool drawnAsText_[256] = {};
    std::vector<quint32> runGlyphs_;
    std::vector<QPointF> runPositions_;
    QGlyphRun glyphRun_;
    int cellWidth_, cellHeight_, ascent_;
    QImage image_;
    // One painter on the image for all the text drawn between BeginDraw and EndDraw.
    QPainter painter_;
    int drawDepth_ = 0;
    QRect dirty_;
    bool caretExists_ = false;
    int caretShowCount_ = 0;
    int caretX_ = 0, caretY_ = 0, caretWidth_ = 2, caretHeight_ = 16;
    bool blinkOn_ = true;
    QTimer *blink_;
    int wheelRemainder_ = 0; // fine-grained wheel turns not yet a whole notch
};

// The side pane beside the text (the backplot): it shows the picture the core presents and
// gives the core its mouse, wheel, keys and focus as the pane's messages.
class SidePane : public QWidget {
  public:
    SidePane(QtPlatform &platform, QWidget *parent);
    void Present(const QImage &image);

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void SendMouse(unsigned message, QMouseEvent *event);
    QtPlatform &platform_;
    QImage image_;
    bool painting_ = false;
};

// The status line: the fields of dialog template 100 in their order and sizes. Where the
// bar is narrower than the template the message field gives up room first; where even that
// is not enough, the message gets a row of its own above the other five fields. Every field
// is at least as wide as its text.
class StatusBar : public QWidget {
  public:
    explicit StatusBar(QWidget *parent);
    void SetField(int id, const std::string &text);
    std::string Field(int id) const;
    QLabel *Label(int id) const;
    // Lays the fields out for a bar of the given width; returns the bar's height.
    int LayOut(int width);
    int BarHeight() const { return barHeight_; }
    // The height of a bar of one row of fields.
    int RowHeight() const { return rowHeight_; }
    // The narrowest bar that still shows every field whole.
    int MinimumWidth() const;
    // Called when a field's text needs a new layout (the file title).
    std::function<void()> onLayoutChange;

  private:
    struct Slot {
        int id;
        QLabel *label;
        int gapBefore; // dialog units to the field before, as in the template
        int width;     // dialog units
        int y, height;
    };
    int NeededWidth(const Slot &f) const;
    int RightGroupWidth() const;
    int MessageMinimum() const;

    DialogUnits du_;
    std::vector<Slot> fields_; // in template order: the message first
    std::map<int, std::string> texts_;
    int leftMargin_ = 0, rightMargin_ = 0;
    int barHeight_ = 24, rowHeight_ = 24;
};

class MainWindow : public QMainWindow {
  public:
    explicit MainWindow(QtPlatform &platform);

    TextView *View() const { return view_; }
    SidePane *Pane() const { return pane_; }
    // Shows the side pane `width` pixels wide, or hides it; its width as the splitter left it.
    void ShowPane(bool shown, int width);
    int PaneWidth() const;
    QScrollBar *ScrollBar() const { return scrollBar_; }
    QScrollBar *HScrollBar() const { return hScrollBar_; }
    StatusBar *Status() const { return status_; }
    QAction *Action(int id) const;
    // Puts back the message the menu help covered (before a chosen command runs).
    void FinishMenuHelp();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void BuildMenu();
    void ShowMenuHelp(int id);
    void EndMenuHelp();
    void OnScrollAction(int action);
    void OnHScrollAction(int action);
    void SendScroll(int code, int position);
    void UpdateMinimumWidth();

    QtPlatform &platform_;
    TextView *view_;
    SidePane *pane_;
    QScrollBar *scrollBar_;
    QScrollBar *hScrollBar_;
    StatusBar *status_;
    QWidget *client_;
    std::map<int, QAction *> actions_;
    bool menuHelpActive_ = false;
    std::string savedMessage_;
};

} // namespace vantor
