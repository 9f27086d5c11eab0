#include "platform/qt/main_window.h"

#include "base/utf8.h"
#include "platform/key_translation.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_support.h"
#include "platform/status_line.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vantor {

DialogUnits::DialogUnits(const QFont &font) {
    QFontMetrics fm(font);
    // The average width of the letters, as dialog units are measured.
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    averageWidth = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    height = fm.height();
}

// ---- text view -------------------------------------------------------------------------

TextView::TextView(QtPlatform &platform, QWidget *parent)
    : QWidget(parent), platform_(platform),
      font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    QFontMetrics fm(font_);
    cellWidth_ = std::max(1, fm.averageCharWidth());
    cellHeight_ = std::max(1, fm.height());
    ascent_ = fm.ascent();
    BuildGlyphTable();
    caretWidth_ = std::max(1, cellWidth_ - 6);
    caretHeight_ = cellHeight_;
    setObjectName("textView");
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Composed and dead-key input arrives through the input method as committed text.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(Qt::white);
    blink_ = new QTimer(this);
    blink_->setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2
                                                            : 530);
    connect(blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        update(CaretRect());
    });
}

void TextView::BuildGlyphTable() {
    rawFont_ = QRawFont::fromFont(font_);
    for (int c = 0; c < 256; ++c) {
        if (c <= ' ' || c == 127 || (c >= 0x80 && c < 0xA0))
            continue; // nothing to draw
        QList<quint32> glyphs = rawFont_.isValid()
                                    ? rawFont_.glyphIndexesForString(QString(QChar(c)))
                                    : QList<quint32>();
        if (glyphs.size() == 1 && glyphs[0] != 0)
            glyphOf_[c] = glyphs[0];
        else
            drawnAsText_[c] = true;
    }
    glyphRun_.setRawFont(rawFont_);
}

void TextView::BeginDraw() {
    if (drawDepth_++ == 0)
        painter_.begin(&image_);
}

void TextView::EndDraw() {
    if (drawDepth_ == 0)
        return;
    if (--drawDepth_ == 0) {
        painter_.end();
        if (!dirty_.isEmpty()) {
            update(dirty_);
            dirty_ = QRect();
        }
    }
}

void TextView::DrawGlyphs(int x, int y, std::string_view text) {
    runGlyphs_.clear();
    runPositions_.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int left = x + static_cast<int>(i) * cellWidth_;
        if (drawnAsText_[c]) {
            painter_.setFont(font_);
            painter_.drawText(left, y + ascent_, QString(QChar(c)));
        } else if (glyphOf_[c] != 0) {
            runGlyphs_.push_back(glyphOf_[c]);
            runPositions_.emplace_back(left, y + ascent_);
        }
    }
    if (runGlyphs_.empty())
        return;
    glyphRun_.setRawData(runGlyphs_.data(), runPositions_.data(),
                         static_cast<int>(runGlyphs_.size()));
    painter_.drawGlyphRun(QPointF(0, 0), glyphRun_);
}

void TextView::DrawText(int x, int y, std::string_view text, Color textColor, Color background) {
    if (text.empty())
        return;
    const QRect cells(x, y, cellWidth_ * static_cast<int>(text.size()), cellHeight_);
    const bool alone = drawDepth_ == 0;
    if (alone)
        painter_.begin(&image_);
    painter_.fillRect(cells, ToQColor(background));
    painter_.setPen(ToQColor(textColor));
    DrawGlyphs(x, y, text);
    if (alone)
        painter_.end();
    dirty_ |= cells;
    if (alone) {
        update(dirty_);
        dirty_ = QRect();
    }
}

void TextView::DrawCharacters(int x, int y, std::string_view utf8, Color textColor,
                              Color background) {
    if (utf8.empty())
        return;
    int cells = 0;
    for (size_t i = 0, size = 0; i < utf8.size(); i += size)
        cells += CharCells(utf8, i, &size, TextEncoding::Utf8);
    const QRect area(x, y, cellWidth_ * cells, cellHeight_);
    const bool alone = drawDepth_ == 0;
    if (alone)
        painter_.begin(&image_);
    painter_.fillRect(area, ToQColor(background));
    painter_.setPen(ToQColor(textColor));
    QFontMetrics metrics(font_);
    int column = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        // A stretch of ASCII goes the way of every other row: glyphs placed one per cell.
        size_t ascii = i;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80 &&
               (ascii + 1 >= utf8.size() || static_cast<unsigned char>(utf8[ascii + 1]) < 0x80))
            ++ascii;
        if (ascii > i) {
            DrawGlyphs(x + column * cellWidth_, y, utf8.substr(i, ascii - i));
            column += static_cast<int>(ascii - i);
            i = ascii;
            continue;
        }
        size_t size;
        const int width = CharCells(utf8, i, &size, TextEncoding::Utf8) * cellWidth_;
        const QString character = QString::fromUtf8(utf8.data() + i, static_cast<qsizetype>(size));
        // Centred in its cells; a glyph from a fallback font may be narrower than they are.
        const int advance = metrics.horizontalAdvance(character);
        const int left = x + column * cellWidth_ + std::max(0, (width - advance) / 2);
        painter_.setFont(font_);
        painter_.drawText(left, y + ascent_, character);
        column += width / cellWidth_;
        i += size;
    }
    if (alone)
        painter_.end();
    dirty_ |= area;
    if (alone) {
        update(dirty_);
        dirty_ = QRect();
    }
}

void TextView::inputMethodEvent(QInputMethodEvent *event) {
    event->accept();
    if (!platform_.Proc())
        return;
    for (uint code : event->commitString().toUcs4())
        if (code >= 32)
            platform_.Send(WM_CHAR, static_cast<WPARAM>(code), 1);
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle)
        return CaretRect();
    if (query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(query);
}

void TextView::CreateCaret(int width, int height) {
    update(CaretRect());
    caretExists_ = true;
    caretShowCount_ = 0;
    caretWidth_ = std::max(1, width);
    caretHeight_ = std::max(1, height);
    CaretChanged();
}

void TextView::DestroyCaret() {
    update(CaretRect());
    caretExists_ = false;
    caretShowCount_ = 0;
    blink_->stop();
}

void TextView::SetCaretPos(int x, int y) {
    update(CaretRect());
    caretX_ = x;
    caretY_ = y;
    CaretChanged();
}

void TextView::CaretChanged() {
    blinkOn_ = true;
    if (CaretVisible())
        blink_->start();
    else
        blink_->stop();
    update(CaretRect());
}

bool TextView::event(QEvent *event) {
    // Tab and Backtab are the editor's keys here, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        // Three rows per notch of the wheel, as the scroll bar's arrows move them.
        wheelRemainder_ += static_cast<QWheelEvent *>(event)->angleDelta().y();
        while (std::abs(wheelRemainder_) >= 120) {
            const bool up = wheelRemainder_ > 0;
            wheelRemainder_ += up ? -120 : 120;
            for (int i = 0; i < 3; ++i)
                platform_.Send(WM_VSCROLL, MakeWParam(up ? SB_LINEUP : SB_LINEDOWN, 0), 0);
        }
        return true;
    }
    return QWidget::event(event);
}

namespace {

// For measuring the first screen: with VANTOR_PAINT_LOG naming a file, each of the first
// paints appends its wall-clock time (ns) and whether the view shows any text.
void LogPaint(const QImage &image) {
    static const char *path = std::getenv("VANTOR_PAINT_LOG");
    static int logged = 0;
    if (!path || logged >= 50)
        return;
    ++logged;
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = (row[x] & 0xffffff) != 0xffffff;
    }
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (std::FILE *f = std::fopen(path, "a")) {
        std::fprintf(f, "%lld %d\n", now, inked);
        std::fclose(f);
    }
}

} // namespace

void TextView::paintEvent(QPaintEvent *event) {
    LogPaint(image_);
    QPainter p(this);
    const QRect r = event->rect();
    // The image is as large as the widget (it is made anew at each size), so it covers r.
    p.drawImage(r.topLeft(), image_, r);
    if (CaretVisible() && blinkOn_ && r.intersects(CaretRect())) {
        // A solid caret inverts the cells under it.
        QImage under = image_.copy(CaretRect());
        under.invertPixels();
        p.drawImage(CaretRect().topLeft(), under);
    }
}

void TextView::resizeEvent(QResizeEvent *) {
    // The editor paints the whole grid again after a size change; what lies below its last
    // row stays white, not rows left from a taller window.
    if (size() != image_.size()) {
        const bool drawing = painter_.isActive();
        if (drawing)
            painter_.end();
        image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image_.fill(Qt::white);
        if (drawing)
            painter_.begin(&image_);
    }
    platform_.Send(WM_SIZE, 0, MakeLParam(width(), height()));
}

void TextView::keyPressEvent(QKeyEvent *event) {
    event->accept();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_Shift)
        modifiers |= Qt::ShiftModifier;
    if (event->key() == Qt::Key_Control)
        modifiers |= Qt::ControlModifier;
    platform_.NoteModifiers(modifiers);
    // Alt combinations belong to the menu bar; the editor never sees them.
    if (modifiers & Qt::AltModifier)
        return;
    int vk = VirtualKeyFor(*event);
    if (vk == 0)
        return;
    platform_.NoteKey(vk, true);
    if (!platform_.Proc())
        return;
    DeliverKeyPress(platform_.Proc(), vk, modifiers & Qt::ShiftModifier,
                    modifiers & Qt::ControlModifier, KeyText(*event));
}

void TextView::keyReleaseEvent(QKeyEvent *event) {
    event->accept();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_Shift)
        modifiers &= ~Qt::ShiftModifier;
    if (event->key() == Qt::Key_Control)
        modifiers &= ~Qt::ControlModifier;
    platform_.NoteModifiers(modifiers);
    if (event->isAutoRepeat() || (event->modifiers() & Qt::AltModifier))
        return;
    int vk = VirtualKeyFor(*event);
    if (vk == 0)
        return;
    platform_.NoteKey(vk, false);
    if (platform_.Proc())
        DeliverKeyUp(platform_.Proc(), vk);
}

void TextView::SendMouse(unsigned message, QMouseEvent *event) {
    platform_.NoteModifiers(event->modifiers());
    const WPARAM keys = MouseKeys(*event);
    const QPoint at = event->position().toPoint();
    platform_.Send(message, keys, MakeLParam(at.x(), at.y()));
}

void TextView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDOWN, event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event) {
    // The window takes no double clicks: the second press is a press like the first.
    mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent *event) { SendMouse(WM_MOUSEMOVE, event); }

void TextView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONUP, event);
}

void TextView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // Opening a menu does not take the focus from the editor.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    platform_.NoteModifiers(QGuiApplication::queryKeyboardModifiers());
    platform_.Send(WM_SETFOCUS);
}

void TextView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    update(CaretRect());
    platform_.Send(WM_KILLFOCUS);
}

// ---- status bar ------------------------------------------------------------------------

StatusBar::StatusBar(QWidget *parent) : QWidget(parent), du_(font()) {
    setObjectName("statusBar");
    setAutoFillBackground(true);
    const DialogTemplate *t = FindDialogTemplate(IDD_STATUS_LINE);
    if (!t)
        return;
    barHeight_ = rowHeight_ = du_.Y(t->height);
    int right = 0;
    for (const ControlTemplate &c : t->controls) {
        auto *label = new QLabel(this);
        label->setObjectName(QString("statusField%1").arg(c.id));
        if (c.kind == ControlKind::Icon) {
            label->setPixmap(IconPixmap(c.text, QSize(du_.X(c.width), du_.Y(c.height))));
            label->setAlignment(Qt::AlignCenter);
        } else {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setIndent(3);
        }
        if (fields_.empty())
            leftMargin_ = c.x;
        fields_.push_back({c.id, label, fields_.empty() ? 0 : c.x - right, c.width, c.y, c.height});
        right = c.x + c.width;
    }
    rightMargin_ = t->width - right;
    LayOut(du_.X(t->width));
}

void StatusBar::SetField(int id, const std::string &text) {
    auto it = texts_.find(id);
    const bool changed = it == texts_.end() || it->second != text;
    texts_[id] = text;
    QLabel *label = Label(id);
    if (label)
        label->setText(ToQString(text));
    // The title and dialect fields grow to show their text whole.
    if ((id == STATUS_TITLE || (id == STATUS_DIALECT && changed)) && onLayoutChange)
        onLayoutChange();
    // Long operations (loading, Replace All, renumbering) set the fields without returning to
    // the event loop, and as seldom as their progress needs: paint the new text now, which
    // lets no input through.
    if (label && changed && label->isVisible())
        label->repaint();
}

std::string StatusBar::Field(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

QLabel *StatusBar::Label(int id) const {
    for (const Slot &f : fields_)
        if (f.id == id)
            return f.label;
    return nullptr;
}

// At least the template's width, and wide enough for the text the field can hold: the
// title as it is, a row number of ten digits, a column of three, " OVR".
int StatusBar::NeededWidth(const Slot &f) const {
    int natural = du_.X(f.width);
    QFontMetrics fm(f.label->font());
    QString widest;
    switch (f.id) {
    case STATUS_TITLE:
        widest = ToQString(Field(STATUS_TITLE));
        break;
    case STATUS_OVR:
        widest = QStringLiteral(" OVR");
        break;
    case STATUS_ENCODING:
        widest = QStringLiteral("Latin-1");
        break;
    case STATUS_ROW:
        widest = QStringLiteral("2147483647");
        break;
    case STATUS_DIALECT: // as wide as the name shown
        widest = ToQString(Field(STATUS_DIALECT));
        break;
    case STATUS_COLUMN:
        widest = QStringLiteral("256");
        break;
    default:
        return natural;
    }
    // The sunken frame, the indent before the text and a little room after it.
    const int padding = 2 * f.label->frameWidth() + f.label->indent() + 4;
    return std::max(natural, fm.horizontalAdvance(widest) + padding);
}

// The message field may shrink to the longest of the status messages.
int StatusBar::MessageMinimum() const {
    QFontMetrics fm(fields_.front().label->font());
    int widest = 0;
    for (int code = 1; code <= kLastStatusMessage; ++code)
        widest =
            std::max(widest, fm.horizontalAdvance(QString::fromLatin1(StatusMessageText(code))));
    const QLabel *label = fields_.front().label;
    return widest + 2 * label->frameWidth() + label->indent() + 4;
}

// The title, OVR, row, column and icon fields with the gaps between them.
int StatusBar::RightGroupWidth() const {
    int width = 0;
    for (size_t i = 1; i < fields_.size(); ++i)
        width += (i > 1 ? du_.X(fields_[i].gapBefore) : 0) + NeededWidth(fields_[i]);
    return width;
}

int StatusBar::MinimumWidth() const {
    if (fields_.empty())
        return 0;
    int margins = du_.X(leftMargin_) + du_.X(rightMargin_);
    return margins + std::max(MessageMinimum(), RightGroupWidth());
}

int StatusBar::LayOut(int width) {
    if (fields_.empty())
        return barHeight_;
    const int left = du_.X(leftMargin_), right = du_.X(rightMargin_);
    const int group = RightGroupWidth();
    const int gap = du_.X(fields_[1].gapBefore);
    const int roomForMessage = width - left - right - gap - group;
    const bool oneRow = roomForMessage >= MessageMinimum();
    const int message = oneRow ? std::min(roomForMessage, du_.X(fields_.front().width))
                               : std::max(MessageMinimum(), width - left - right);
    const int secondRow = oneRow ? 0 : rowHeight_;
    const Slot &first = fields_.front();
    first.label->setGeometry(left, du_.Y(first.y), message, du_.Y(first.height));
    int x = oneRow ? left + message : left - gap;
    for (size_t i = 1; i < fields_.size(); ++i) {
        const Slot &f = fields_[i];
        x += du_.X(f.gapBefore);
        const int w = NeededWidth(f);
        f.label->setGeometry(x, secondRow + du_.Y(f.y), w, du_.Y(f.height));
        x += w;
    }
    barHeight_ = rowHeight_ + secondRow;
    return barHeight_;
}

// ---- main window -----------------------------------------------------------------------

namespace {

// The client area: the text view with the status bar over its bottom edge (the editor keeps
// its last rows clear for it), the horizontal scroll bar just above the status bar, and the
// vertical scroll bar at the right. The text view is told a height without the horizontal bar
// and without a second row of the status bar, so the rows it keeps clear hold both.
// The handle between the text and the side pane: dragged, it gives the pane its width.
class SplitHandle : public QWidget {
  public:
    SplitHandle(QWidget *parent, std::function<void(int)> dragged)
        : QWidget(parent), dragged_(std::move(dragged)) {
        setCursor(Qt::SplitHCursor);
        setObjectName("sidePaneSplitter");
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Mid);
    }

  protected:
    void mouseMoveEvent(QMouseEvent *event) override {
        if (event->buttons() & Qt::LeftButton)
            dragged_(mapToParent(event->position().toPoint()).x());
    }

  private:
    std::function<void(int)> dragged_;
};

class ClientArea : public QWidget {
  public:
    ClientArea(QWidget *view, QScrollBar *scrollBar, QScrollBar *hScrollBar, StatusBar *status,
               QWidget *pane, QWidget *parent)
        : QWidget(parent), view_(view), scrollBar_(scrollBar), hScrollBar_(hScrollBar),
          status_(status), pane_(pane) {
        handle_ = new SplitHandle(this, [this](int x) {
            paneWidth_ = width() - x - kHandleWidth / 2;
            LayOut();
        });
        handle_->hide();
    }

    static constexpr int kHandleWidth = 6;
    static constexpr int kNarrowest = 80; // neither the text nor the pane is ever narrower

    void ShowPane(bool shown, int width) {
        paneShown_ = shown;
        if (width > 0)
            paneWidth_ = width;
        pane_->setVisible(shown);
        handle_->setVisible(shown);
        LayOut();
    }
    int PaneWidth() const { return paneWidth_; }

    void LayOut() {
        int barWidth = scrollBar_->sizeHint().width();
        int paneWidth = 0;
        if (paneShown_) {
            paneWidth_ =
                std::clamp(paneWidth_, kNarrowest,
                           std::max(kNarrowest, width() - barWidth - kHandleWidth - kNarrowest));
            paneWidth = paneWidth_ + kHandleWidth;
        }
        int textWidth = std::max(1, width() - paneWidth);
        int viewWidth = std::max(1, textWidth - barWidth);
        int statusHeight = status_->LayOut(viewWidth);
        int hBarHeight = hScrollBar_->sizeHint().height();
        int extra = hBarHeight + statusHeight - status_->RowHeight();
        view_->setGeometry(0, 0, viewWidth, std::max(1, height() - extra));
        scrollBar_->setGeometry(viewWidth, 0, barWidth, height());
        status_->setGeometry(0, height() - statusHeight, viewWidth, statusHeight);
        hScrollBar_->setGeometry(0, height() - statusHeight - hBarHeight, viewWidth, hBarHeight);
        if (paneShown_) {
            handle_->setGeometry(textWidth, 0, kHandleWidth, height());
            pane_->setGeometry(textWidth + kHandleWidth, 0, paneWidth_, height());
        }
        status_->raise();
        hScrollBar_->raise();
    }

  protected:
    void resizeEvent(QResizeEvent *) override { LayOut(); }

  private:
    QWidget *view_;
    QScrollBar *scrollBar_;
    QScrollBar *hScrollBar_;
    StatusBar *status_;
    QWidget *pane_;
    SplitHandle *handle_;
    bool paneShown_ = false;
    int paneWidth_ = 400;
};

// Wheel turns over the scroll bar scroll the text like wheel turns over the text.
class WheelToView : public QObject {
  public:
    WheelToView(QWidget *view, QObject *parent) : QObject(parent), view_(view) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        QCoreApplication::sendEvent(view_, event);
        return true;
    }

  private:
    QWidget *view_;
};

// Esc in an open menu closes it but leaves its title highlighted, and the menu bar keeps the
// keyboard for its own keys (arrows, Enter, Space, Esc, mnemonic letters). Any other key, an
// accelerator above all, gives the keyboard back to the text and is the text's key.
class MenuBarKeysToView : public QObject {
  public:
    MenuBarKeysToView(QWidget *view, QObject *parent) : QObject(parent), view_(view) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || QApplication::activePopupWidget())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsMenuBarKey(*key))
            return false;
        view_->setFocus(Qt::MenuBarFocusReason);
        QCoreApplication::sendEvent(view_, event);
        return true;
    }

  private:
    static bool IsMenuBarKey(const QKeyEvent &key) {
        switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Escape:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Shift:
        case Qt::Key_Control:
            return true;
        default:
            break;
        }
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        const bool plainText = key.text().size() == 1 && key.text()[0].isPrint();
        return plainText && (mods == Qt::NoModifier || mods == Qt::ShiftModifier ||
                             (mods & (Qt::AltModifier | Qt::MetaModifier)));
    }

    QWidget *view_;
};

// The desktop style shows a menu title highlighted only while its menu is open. After Esc
// the menu bar still holds the keyboard with that title current: draw it highlighted then
// too, as it is, so that arrows and letters going to the menu bar do not come unexpected.
class MenuBarStyle : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuBarItem && item && widget && widget->hasFocus() &&
            (item->state & State_Selected)) {
            QStyleOptionMenuItem current(*item);
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

MainWindow::MainWindow(QtPlatform &platform) : platform_(platform) {
    setObjectName("mainWindow");
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setWindowIcon(ProgramIcon());
    view_ = new TextView(platform, nullptr);
    scrollBar_ = new QScrollBar(Qt::Vertical);
    scrollBar_->setObjectName("verticalScrollBar");
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->setRange(0, 0);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(1);
    scrollBar_->setTracking(false);
    scrollBar_->installEventFilter(new WheelToView(view_, scrollBar_));
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &MainWindow::OnScrollAction);
    // The text follows the thumb while it is dragged; the release places it for good.
    connect(scrollBar_, &QScrollBar::sliderMoved, this,
            [this](int position) { SendScroll(SB_THUMBTRACK, position); });
    connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] {
        SendScroll(SB_THUMBPOSITION, scrollBar_->sliderPosition());
        SendScroll(SB_ENDSCROLL, 0);
    });
    hScrollBar_ = new QScrollBar(Qt::Horizontal);
    hScrollBar_->setObjectName("horizontalScrollBar");
    hScrollBar_->setFocusPolicy(Qt::NoFocus);
    hScrollBar_->setRange(0, 0);
    hScrollBar_->setSingleStep(1);
    hScrollBar_->setTracking(false);
    connect(hScrollBar_, &QScrollBar::actionTriggered, this, &MainWindow::OnHScrollAction);
    connect(hScrollBar_, &QScrollBar::sliderMoved, this, [this](int position) {
        platform_.Send(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, position), 0);
    });
    connect(hScrollBar_, &QScrollBar::sliderReleased, this, [this] {
        platform_.Send(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, hScrollBar_->sliderPosition()), 0);
    });
    status_ = new StatusBar(nullptr);
    pane_ = new SidePane(platform, nullptr);
    pane_->hide();
    auto *client = new ClientArea(view_, scrollBar_, hScrollBar_, status_, pane_, this);
    client_ = client;
    pane_->setParent(client);
    pane_->hide();
    view_->setParent(client);
    scrollBar_->setParent(client);
    hScrollBar_->setParent(client);
    status_->setParent(client);
    status_->onLayoutChange = [this, client] {
        client->LayOut();
        UpdateMinimumWidth();
    };
    client->setFocusProxy(view_);
    setCentralWidget(client);
    BuildMenu();
    menuBar()->installEventFilter(new MenuBarKeysToView(view_, menuBar()));
    auto *barStyle = new MenuBarStyle;
    barStyle->setParent(menuBar());
    menuBar()->setStyle(barStyle);
    UpdateMinimumWidth();
    view_->setFocus();
}

// The window is never narrower than its status line with every field whole, nor than its
// menu bar.
void MainWindow::UpdateMinimumWidth() {
    int width = std::max(status_->MinimumWidth() + scrollBar_->sizeHint().width(),
                         menuBar()->sizeHint().width());
    setMinimumWidth(width);
}

void MainWindow::ShowPane(bool shown, int width) {
    static_cast<ClientArea *>(client_)->ShowPane(shown, width);
}

int MainWindow::PaneWidth() const { return static_cast<ClientArea *>(client_)->PaneWidth(); }

QAction *MainWindow::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::BuildMenu() {
    for (const MenuPopup &popup : MainMenu()) {
        QMenu *menu = menuBar()->addMenu(ToQString(popup.text));
        const int helpId = popup.helpId;
        connect(menu, &QMenu::aboutToShow, this, [this, helpId] { ShowMenuHelp(helpId); });
        connect(menu, &QMenu::aboutToHide, this, [this] { EndMenuHelp(); });
        connect(menu, &QMenu::hovered, this,
                [this](QAction *action) { ShowMenuHelp(action->data().toInt()); });
        for (const MenuItem &item : popup.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(ToQString(item.text));
            action->setData(item.id);
            action->setEnabled(!item.greyed);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { platform_.MenuCommand(id); });
            actions_[item.id] = action;
        }
    }
}

void MainWindow::ShowMenuHelp(int id) {
    if (!menuHelpActive_) {
        menuHelpActive_ = true;
        savedMessage_ = status_->Field(STATUS_MESSAGE);
    }
    status_->SetField(STATUS_MESSAGE, HelpString(id));
}

void MainWindow::EndMenuHelp() {
    // Moving from one popup to the next hides one and shows the other; restore only when
    // no menu stays open.
    QTimer::singleShot(0, this, [this] {
        if (!menuHelpActive_)
            return;
        for (QMenu *menu : menuBar()->findChildren<QMenu *>())
            if (menu->isVisible())
                return;
        FinishMenuHelp();
    });
}

void MainWindow::FinishMenuHelp() {
    if (!menuHelpActive_)
        return;
    menuHelpActive_ = false;
    status_->SetField(STATUS_MESSAGE, savedMessage_);
}

void MainWindow::OnScrollAction(int action) {
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    const int position = scrollBar_->sliderPosition();
    // The editor places the thumb itself; undo the bar's own step.
    if (action != QAbstractSlider::SliderMove)
        scrollBar_->setSliderPosition(scrollBar_->value());
    SendScroll(code, position);
}

void MainWindow::OnHScrollAction(int action) {
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINERIGHT;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINELEFT;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGERIGHT;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGELEFT;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    const int position = hScrollBar_->sliderPosition();
    if (action != QAbstractSlider::SliderMove)
        hScrollBar_->setSliderPosition(hScrollBar_->value());
    platform_.Send(WM_HSCROLL, MakeWParam(code, position), 0);
}

void MainWindow::SendScroll(int code, int position) {
    platform_.Send(WM_VSCROLL, MakeWParam(code, position), 0);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // The editor decides: its close sequence destroys the window when it may close.
    event->ignore();
    platform_.Send(WM_CLOSE);
}

} // namespace vantor
