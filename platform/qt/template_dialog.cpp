// Dialogs built from their templates: controls at dialog-unit positions scaled by the dialog
// font, fields filtered by their control strings, Tab in template order, Enter on the default
// button, Esc as Cancel.
#include "platform/qt/main_window.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_support.h"
#include "resources/input_filter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace vantor {

namespace {

// Applies a field's input filter to every change the user makes. Deleting is always allowed
// (the rest of a valid text stays valid but for its range); a refused keystroke beeps and
// shows the filter's message when it has them.
class FilterValidator : public QValidator {
  public:
    FilterValidator(InputFilter filter, QLineEdit *edit)
        : QValidator(edit), filter_(std::move(filter)), edit_(edit) {}

    State validate(QString &input, int &) const override {
        if (filter_.Accepts(input.toStdString()))
            return Acceptable;
        if (IsDeletion(edit_->text(), input))
            return Intermediate;
        Refused();
        return Invalid;
    }

  private:
    static bool IsDeletion(const QString &before, const QString &after) {
        if (after.size() >= before.size())
            return false;
        qsizetype prefix = 0;
        while (prefix < after.size() && after[prefix] == before[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < after.size() - prefix &&
               after[after.size() - 1 - suffix] == before[before.size() - 1 - suffix])
            ++suffix;
        return prefix + suffix == after.size();
    }

    void Refused() const {
        if (filter_.beep)
            QApplication::beep();
        if (filter_.mboxText.empty() || *boxPending_)
            return;
        // Not from inside the keystroke: the box runs once the key has been handled.
        *boxPending_ = true;
        QPointer<QLineEdit> edit = edit_;
        auto pending = boxPending_;
        InputFilter filter = filter_;
        QTimer::singleShot(0, edit_, [edit, pending, filter] {
            RunMessageBox(edit ? edit->window() : nullptr, filter.mboxText, filter.mboxCaption,
                          MB_OK | MB_ICONEXCLAMATION);
            *pending = false;
            if (edit)
                edit->setFocus();
        });
    }

    InputFilter filter_;
    QLineEdit *edit_;
    std::shared_ptr<bool> boxPending_ = std::make_shared<bool>(false);
};

// A label's text without its mnemonic marks ("&&" is a plain "&").
QString WithoutMnemonic(const QString &text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// A frame over a control that shows plainly where the keyboard focus is.
void PaintFocusFrame(QWidget &w) {
    if (!w.hasFocus())
        return;
    QPainter p(&w);
    p.setPen(QPen(w.palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(w.rect().adjusted(1, 1, -1, -1));
}

// A push button that shows an icon resource over its face, with a frame that shows plainly
// where the keyboard focus is. It is never the default button: Enter stays with OK.
// The procedure may check it (the swatch of the current colour): a black and white frame
// around the icon shows it on any colour.
class IconButton : public QPushButton {
  public:
    IconButton(const std::string &iconName, QSize size, QWidget *parent) : QPushButton(parent) {
        setAutoDefault(false);
        setCheckable(true);
        setIconSize(size - QSize(8, 8));
        setIcon(QIcon(IconPixmap(iconName, iconSize())));
    }

  protected:
    void paintEvent(QPaintEvent *event) override {
        QPushButton::paintEvent(event);
        if (isChecked()) {
            QPainter p(this);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 3));
            p.drawRect(rect().adjusted(4, 4, -5, -5));
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(rect().adjusted(6, 6, -7, -7));
        }
        PaintFocusFrame(*this);
    }
};

// An area the dialog procedure paints: on every repaint it is cleared and the procedure is
// asked to draw into it.
class OwnerDrawArea : public QFrame {
  public:
    OwnerDrawArea(std::function<void(QPainter &)> paint, std::function<void(QPoint)> click,
                  QWidget *parent)
        : QFrame(parent), paint_(std::move(paint)), click_(std::move(click)) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
    }

  protected:
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        paint_(p);
    }

    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton)
            click_(event->position().toPoint());
        QFrame::mousePressEvent(event);
    }

  private:
    std::function<void(QPainter &)> paint_;
    std::function<void(QPoint)> click_;
};

// A scroll bar that the dialog procedure moves: the user's actions are handed on as scroll
// codes, the thumb stays where the procedure puts it, and keys go on to the dialog, whose
// procedure moves through what the bar stands for.
class DialogScrollBar : public QScrollBar {
  public:
    DialogScrollBar(std::function<void(int code, int position)> scroll, QWidget *parent)
        : QScrollBar(Qt::Vertical, parent), scroll_(std::move(scroll)) {
        setFocusPolicy(Qt::StrongFocus);
        setRange(0, 0);
        setSingleStep(1);
        setPageStep(1);
        setTracking(false);
        connect(this, &QScrollBar::actionTriggered, this, [this](int action) { Act(action); });
        connect(this, &QScrollBar::sliderReleased, this, [this] {
            scroll_(SB_THUMBPOSITION, sliderPosition());
            scroll_(SB_ENDSCROLL, 0);
        });
    }

  protected:
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }

    void wheelEvent(QWheelEvent *event) override {
        wheel_ += event->angleDelta().y();
        for (; wheel_ >= 120; wheel_ -= 120)
            scroll_(SB_LINEUP, 0);
        for (; wheel_ <= -120; wheel_ += 120)
            scroll_(SB_LINEDOWN, 0);
        event->accept();
    }

    void paintEvent(QPaintEvent *event) override {
        QScrollBar::paintEvent(event);
        PaintFocusFrame(*this);
    }

  private:
    void Act(int action) {
        int code;
        switch (action) {
        case SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case SliderToMinimum:
            code = SB_TOP;
            break;
        case SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        const int position = sliderPosition();
        if (action != SliderMove)
            setSliderPosition(value());
        scroll_(code, position);
    }

    std::function<void(int, int)> scroll_;
    int wheel_ = 0;
};

bool TakesFocus(ControlKind kind) {
    switch (kind) {
    case ControlKind::ScrollBar:
    case ControlKind::IconButton:
    case ControlKind::Edit:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Button:
    case ControlKind::DefaultButton:
    case ControlKind::ListBox:
        return true;
    default:
        return false;
    }
}

class TemplateDialog : public QDialog, public DialogView {
  public:
    TemplateDialog(QWidget *parent, const DialogTemplate &t, DialogProc proc, void *data)
        : QDialog(parent), template_(t), proc_(proc) {
        userData = data;
        setObjectName(QString("dialog%1").arg(t.resourceId));
        setWindowTitle(ToQString(t.caption));
        setModal(true);
        Build();
    }

    int Run() {
        proc_(*this, WM_INITDIALOG, 0, 0);
        if (ended_)
            return code_;
        exec();
        return ended_ ? code_ : IDCANCEL;
    }

    // ---- DialogView ----------------------------------------------------------------------
    int ResourceId() const override { return template_.resourceId; }

    // A modeless window: shown beside the main window, gone once it has ended.
    bool Open() {
        setModal(false);
        modeless_ = true;
        proc_(*this, WM_INITDIALOG, 0, 0);
        if (ended_)
            return false;
        show();
        return true;
    }

    void End(int code) override {
        if (ended_)
            return;
        ended_ = true;
        code_ = code;
        if (modeless_) {
            hide();
            deleteLater(); // after the procedure that ended it has returned
        } else if (isVisible())
            done(code);
    }

    std::string GetText(int id) const override {
        QWidget *w = Control(id);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            return FromQString(edit->text());
        if (auto *list = qobject_cast<QListWidget *>(w))
            return list->currentItem() ? FromQString(list->currentItem()->text()) : std::string();
        auto it = texts_.find(id);
        return it == texts_.end() ? std::string() : it->second;
    }

    void SetText(int id, const std::string &text) override {
        texts_[id] = text;
        QWidget *w = Control(id);
        const QString s = ToQString(text);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(s);
        else if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(label->buddy() ? s : WithoutMnemonic(s));
            // Shown at once: a message set before a long step is seen during it.
            if (label->isVisible())
                label->repaint();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setText(s);
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            box->setTitle(s);
    }

    bool GetCheck(int id) const override {
        auto *button = qobject_cast<QAbstractButton *>(Control(id));
        return button && button->isChecked();
    }

    void SetCheck(int id, bool checked) override {
        auto *button = qobject_cast<QAbstractButton *>(Control(id));
        if (!button)
            return;
        // An exclusive set keeps one button on; the procedure may still clear them all.
        QButtonGroup *set = button->group();
        if (set && !checked)
            set->setExclusive(false);
        button->setChecked(checked);
        if (set && !checked)
            set->setExclusive(true);
    }

    void SetFocus(int id) override {
        QWidget *w = Control(id);
        if (!w)
            return;
        initialFocus_ = w;
        if (isVisible())
            FocusOn(w);
    }

    void Enable(int id, bool enabled) override {
        if (QWidget *w = Control(id))
            w->setEnabled(enabled);
    }

    void AddListItem(int id, const std::string &text) override {
        if (QListWidget *list = List(id))
            list->addItem(ToQString(text));
    }

    void ClearList(int id) override {
        QuietSelection quiet(this);
        if (QListWidget *list = List(id))
            list->clear();
    }

    int ListCount(int id) const override {
        QListWidget *list = List(id);
        return list ? list->count() : 0;
    }

    int ListSelection(int id) const override {
        QListWidget *list = List(id);
        if (!list || list->selectedItems().isEmpty())
            return -1;
        return list->row(list->selectedItems().first());
    }

    void SetListSelection(int id, int index) override {
        QListWidget *list = List(id);
        if (!list)
            return;
        QuietSelection quiet(this);
        list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
    }

    void SetTimer(int timerId, int milliseconds) override {
        QTimer *&timer = timers_[timerId];
        if (!timer) {
            timer = new QTimer(this);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [this, timerId] { Tick(timerId); });
        }
        timer->setInterval(std::max(1, milliseconds));
        timerRuns_[timerId] = true;
        timer->start();
    }

    void KillTimer(int timerId) override {
        timerRuns_[timerId] = false;
        auto it = timers_.find(timerId);
        if (it != timers_.end())
            it->second->stop();
    }

    void Invalidate(int id) override {
        if (QWidget *w = Control(id); w && paintingArea_ != id)
            w->update();
    }

    void DrawText(int id, int x, int y, std::string_view text, Color textColor,
                  Color background) override {
        if (id != paintingArea_ || !painter_ || text.empty())
            return;
        QFontMetrics fm(fixedFont_);
        const int width = std::max(1, fm.averageCharWidth());
        painter_->setFont(fixedFont_);
        painter_->fillRect(QRect(x, y, width * static_cast<int>(text.size()), fm.height()),
                           ToQColor(background));
        painter_->setPen(ToQColor(textColor));
        for (size_t i = 0; i < text.size(); ++i)
            painter_->drawText(x + static_cast<int>(i) * width, y + fm.ascent(),
                               QString(QLatin1Char(text[i])));
    }

    Rect ControlRect(int id) const override {
        QWidget *w = Control(id);
        return w ? Rect{0, 0, w->width(), w->height()} : Rect{};
    }

    void MoveControl(int id, const Rect &r) override {
        if (QWidget *w = Control(id))
            w->setGeometry(r.left, r.top, std::max(0, r.right - r.left),
                           std::max(0, r.bottom - r.top));
    }

    void SetScrollRange(int id, int low, int high) override {
        if (auto *bar = qobject_cast<QScrollBar *>(Control(id)))
            bar->setRange(low, std::max(low, high));
    }

    void SetScrollPos(int id, int pos) override {
        if (auto *bar = qobject_cast<QScrollBar *>(Control(id))) {
            bar->setValue(pos);
            bar->setSliderPosition(pos);
        }
    }

    void PassMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

  protected:
    // Esc and the window's close button: the procedure decides, as for a Cancel button.
    void reject() override { Command(IDCANCEL); }

    void keyPressEvent(QKeyEvent *event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !HasDefaultButton()) {
            Command(IDOK);
            return;
        }
        // The procedure reads Shift and Ctrl through the platform, as for the main window.
        if (auto *qt = dynamic_cast<QtPlatform *>(&Plat()))
            qt->NoteModifiers(event->modifiers());
        if (!enter && event->key() != Qt::Key_Escape)
            if (int vk = VirtualKeyFor(*event))
                proc_(*this, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        QDialog::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override {
        QDialog::resizeEvent(event);
        if (template_.Resizable && !ended_)
            proc_(*this, WM_SIZE, 0, MakeLParam(width(), height()));
    }

    void showEvent(QShowEvent *event) override {
        QDialog::showEvent(event);
        QWidget *first = initialFocus_;
        for (QWidget *w : focusOrder_)
            if (!first && w->isEnabled())
                first = w;
        if (first)
            FocusOn(first);
    }

  private:
    // Selections made by the program send no notification.
    struct QuietSelection {
        explicit QuietSelection(TemplateDialog *d) : dialog(d) { ++dialog->quietSelection_; }
        ~QuietSelection() { --dialog->quietSelection_; }
        TemplateDialog *dialog;
    };

    QListWidget *List(int id) const { return qobject_cast<QListWidget *>(Control(id)); }

    // The next tick is counted from the end of this one, so a handler that takes longer than
    // the interval still leaves room for input and painting between ticks.
    void Tick(int timerId) {
        if (ended_ || !timerRuns_[timerId])
            return;
        proc_(*this, WM_TIMER, static_cast<WPARAM>(timerId), 0);
        if (!ended_ && timerRuns_[timerId])
            timers_[timerId]->start();
    }

    void Notify(int id, int notification) {
        if (!ended_ && !quietSelection_)
            proc_(*this, WM_COMMAND, MakeWParam(id, notification), 0);
    }

    QWidget *Control(int id) const {
        auto it = controls_.find(id);
        return it == controls_.end() ? nullptr : it->second;
    }

    void Command(int id) {
        if (!ended_)
            proc_(*this, WM_COMMAND, static_cast<WPARAM>(id), 0);
    }

    void Click(int id, QPoint at) {
        if (!ended_)
            proc_(*this, WM_LBUTTONDOWN, static_cast<WPARAM>(id), MakeLParam(at.x(), at.y()));
    }

    void Scroll(int id, int code, int position) {
        if (!ended_)
            proc_(*this, WM_VSCROLL, MakeWParam(code, position), id);
    }

    void PaintArea(int id, QPainter &painter) {
        if (ended_)
            return;
        painter_ = &painter;
        paintingArea_ = id;
        proc_(*this, WM_PAINT, static_cast<WPARAM>(id), 0);
        paintingArea_ = -1;
        painter_ = nullptr;
    }

    bool HasDefaultButton() const {
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible() && b->isEnabled())
                return true;
        return false;
    }

    static void FocusOn(QWidget *w) {
        w->setFocus(Qt::TabFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
    }

    void Build() {
        DialogUnits du(font());
        if (template_.Resizable) {
            setMinimumSize(du.X(template_.width), du.Y(template_.height));
            setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
            setSizeGripEnabled(true);
            if (QWidget *owner = parentWidget()) {
                QWidget *main = owner->window();
                setGeometry(
                    QRect(main->geometry().topLeft(), main->size().expandedTo(minimumSize())));
                if (main->isMaximized())
                    setWindowState(Qt::WindowMaximized);
            }
        } else {
            setFixedSize(du.X(template_.width), du.Y(template_.height));
        }
        std::vector<QGroupBox *> groups;
        std::vector<std::pair<QRadioButton *, QRect>> radios;
        std::vector<std::pair<QLabel *, size_t>> mnemonicLabels;
        for (const ControlTemplate &c : template_.controls) {
            const QRect r(du.X(c.x), du.Y(c.y), du.X(c.width), du.Y(c.height));
            const QString text = ToQString(c.text);
            QWidget *w = nullptr;
            switch (c.kind) {
            case ControlKind::Label: {
                auto *label = new QLabel(this);
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(c.height > 12);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setText(text);
                if (text.contains('&'))
                    mnemonicLabels.emplace_back(label, focusOrder_.size());
                w = label;
                break;
            }
            case ControlKind::Edit: {
                auto *edit = new QLineEdit(this);
                edit->setValidator(new FilterValidator(ParseControlString(c.controlString), edit));
                edit->setTextMargins(1, 0, 1, 0);
                if (c.notifyChanges)
                    connect(edit, &QLineEdit::textEdited, this,
                            [this, id = c.id] { Notify(id, EN_CHANGE); });
                w = edit;
                break;
            }
            case ControlKind::CheckBox: {
                auto *box = new QCheckBox(text, this);
                connect(box, &QCheckBox::clicked, this, [this, id = c.id] { Command(id); });
                w = box;
                break;
            }
            case ControlKind::RadioButton: {
                auto *radio = new QRadioButton(text, this);
                radio->setAutoExclusive(false);
                connect(radio, &QRadioButton::clicked, this, [this, id = c.id] { Command(id); });
                radios.emplace_back(radio, r);
                w = radio;
                break;
            }
            case ControlKind::Button:
            case ControlKind::DefaultButton: {
                auto *button = new QPushButton(text, this);
                button->setAutoDefault(true);
                button->setDefault(c.kind == ControlKind::DefaultButton);
                connect(button, &QPushButton::clicked, this, [this, id = c.id] { Command(id); });
                w = button;
                break;
            }
            case ControlKind::GroupBox: {
                auto *group = new QGroupBox(WithoutMnemonic(text), this);
                groups.push_back(group);
                w = group;
                break;
            }
            case ControlKind::ListBox: {
                auto *list = new QListWidget(this);
                list->setSelectionMode(QAbstractItemView::SingleSelection);
                // A selection, not the current row alone: the row a list takes when it
                // gets the focus is no choice of the user's.
                connect(list, &QListWidget::itemSelectionChanged, this, [this, id = c.id] {
                    if (ListSelection(id) >= 0)
                        Notify(id, LBN_SELCHANGE);
                });
                connect(list, &QListWidget::itemDoubleClicked, this,
                        [this, id = c.id] { Notify(id, LBN_DBLCLK); });
                w = list;
                break;
            }
            case ControlKind::IconButton: {
                auto *button = new IconButton(c.text, r.size(), this);
                connect(button, &QPushButton::clicked, this, [this, id = c.id] { Command(id); });
                w = button;
                break;
            }
            case ControlKind::Icon: {
                auto *icon = new QLabel(this);
                icon->setPixmap(IconPixmap(c.text, r.size()));
                icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = icon;
                break;
            }
            case ControlKind::OwnerDraw:
                w = new OwnerDrawArea([this, id = c.id](QPainter &p) { PaintArea(id, p); },
                                      [this, id = c.id](QPoint at) { Click(id, at); }, this);
                break;
            case ControlKind::ScrollBar:
                w = new DialogScrollBar(
                    [this, id = c.id](int code, int position) { Scroll(id, code, position); },
                    this);
                break;
            case ControlKind::StatusField: {
                auto *field = new QLabel(text, this);
                field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                w = field;
                break;
            }
            }
            w->setGeometry(r);
            w->setObjectName(QString("control%1").arg(c.id));
            if (!c.accessibleName.empty())
                w->setAccessibleName(ToQString(c.accessibleName));
            if (!c.toolTip.empty())
                w->setToolTip(ToQString(c.toolTip));
            if (c.id != -1 && !controls_.count(c.id))
                controls_[c.id] = w;
            if (c.kind != ControlKind::Edit && c.kind != ControlKind::ListBox &&
                c.kind != ControlKind::IconButton)
                texts_[c.id] = c.text;
            if (TakesFocus(c.kind))
                focusOrder_.push_back(w);
            else
                w->setFocusPolicy(Qt::NoFocus);
        }
        // A group box is a frame behind the controls it surrounds.
        for (QGroupBox *group : groups)
            group->lower();
        GroupRadioButtons(groups, radios);
        for (auto [label, next] : mnemonicLabels)
            if (next < focusOrder_.size())
                label->setBuddy(focusOrder_[next]);
            else
                label->setText(WithoutMnemonic(label->text()));
        for (size_t i = 1; i < focusOrder_.size(); ++i)
            setTabOrder(focusOrder_[i - 1], focusOrder_[i]);
    }

    // Radio buttons inside one group box form one exclusive set; those outside any box another.
    void GroupRadioButtons(const std::vector<QGroupBox *> &groups,
                           const std::vector<std::pair<QRadioButton *, QRect>> &radios) {
        std::map<QGroupBox *, QButtonGroup *> sets;
        for (const auto &[radio, rect] : radios) {
            QGroupBox *owner = nullptr;
            for (QGroupBox *g : groups)
                if (g->geometry().contains(rect.center()))
                    owner = g;
            QButtonGroup *&set = sets[owner];
            if (!set) {
                set = new QButtonGroup(this);
                set->setExclusive(true);
            }
            set->addButton(radio);
        }
    }

    const DialogTemplate &template_;
    DialogProc proc_;
    std::map<int, QWidget *> controls_;
    std::map<int, std::string> texts_;
    std::vector<QWidget *> focusOrder_;
    QWidget *initialFocus_ = nullptr;
    QFont fixedFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QPainter *painter_ = nullptr;
    int paintingArea_ = -1;
    std::map<int, QTimer *> timers_;
    std::map<int, bool> timerRuns_;
    int quietSelection_ = 0;
    bool ended_ = false, modeless_ = false;
    int code_ = 0;
};

} // namespace

DialogView *OpenModelessTemplateDialog(QWidget *parent, const DialogTemplate &dialog,
                                       DialogProc proc, void *userData) {
    if (!qApp || !proc)
        return nullptr;
    auto *view = new TemplateDialog(parent, dialog, proc, userData);
    if (view->Open())
        return view;
    delete view;
    return nullptr;
}

int RunTemplateDialog(QWidget *parent, const DialogTemplate &dialog, DialogProc proc,
                      void *userData) {
    if (!qApp || !proc)
        return -1;
    TemplateDialog view(parent, dialog, proc, userData);
    return view.Run();
}

} // namespace vantor
