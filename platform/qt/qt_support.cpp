#include "platform/qt/qt_support.h"

#include "base/utf8_sequence.h"
#include "resources/color_resources.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cctype>

namespace vantor {

WPARAM MouseKeys(const QMouseEvent &event) {
    WPARAM keys = 0;
    if (event.buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

namespace {

// Virtual keys of the punctuation keys of a US keyboard, for both their unshifted and
// shifted characters.
int PunctuationKey(int ch) {
    switch (ch) {
    case ';':
    case ':':
        return 0xBA;
    case '=':
    case '+':
        return 0xBB;
    case ',':
    case '<':
        return 0xBC;
    case '-':
    case '_':
        return 0xBD;
    case '.':
    case '>':
        return 0xBE;
    case '/':
    case '?':
        return 0xBF;
    case '`':
    case '~':
        return 0xC0;
    case '[':
    case '{':
        return 0xDB;
    case '\\':
    case '|':
        return 0xDC;
    case ']':
    case '}':
        return 0xDD;
    case '\'':
    case '"':
        return 0xDE;
    default:
        return 0;
    }
}

// The digit key a shifted digit character lies on (US layout).
int ShiftedDigitKey(int ch) {
    static const char shifted[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (shifted[i] == ch)
            return '0' + i;
    return 0;
}

int KeypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return 0;
    }
}

} // namespace

int VirtualKeyFor(const QKeyEvent &event) {
    int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier)
        if (int vk = KeypadKey(key))
            return vk;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // the same codes
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        break;
    }
    if (key > 0 && key < 128) {
        if (int vk = PunctuationKey(key))
            return vk;
        if (int vk = ShiftedDigitKey(key))
            return vk;
    }
    // Any other key that types a character (letters of other alphabets).
    return KeyText(event) ? 0xE2 : 0;
}

char32_t KeyText(const QKeyEvent &event) {
    const QList<uint> codes = event.text().toUcs4();
    if (codes.size() != 1)
        return 0;
    const char32_t c = codes.at(0);
    if (c < 32 || (c >= 127 && c < 0xA0))
        return 0;
    return c;
}

// The sizes the program icon is drawn in (resources/icons/vantor-N.png).
constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QList<char32_t> CellCharacters(std::string_view text) {
    QList<char32_t> out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        out.append(Utf8Character(text, at, length));
        at += length == 0 ? 1 : length;
    }
    return out;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : kProgramIconSizes)
        icon.addFile(QString(":/icons/vantor-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap IconPixmap(const std::string &name, QSize size) {
    // The colour swatches are drawn, not read from a picture, so that no scaling or colour
    // table of an image file can shift their colour: inside a black outline, exactly the
    // palette colour.
    if (int n = SwatchIconNumber(name)) {
        QPixmap pixmap(size);
        pixmap.fill(ToQColor(kSwatchColors[n - 1]));
        QPainter p(&pixmap);
        p.setPen(Qt::black);
        p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
        return pixmap;
    }
    if (QString::fromStdString(name).compare("VANTOR", Qt::CaseInsensitive) == 0)
        return ProgramIcon().pixmap(size);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

int RunMessageBox(QWidget *parent, const std::string &text, const std::string &caption,
                  unsigned flags) {
    QMessageBox box(parent && parent->isVisible() ? parent : nullptr);
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    box.setTextFormat(Qt::PlainText);
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        const char *text;
        QMessageBox::ButtonRole role;
        int answer;
    };
    std::vector<Choice> choices;
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL:
        choices = {{"&OK", QMessageBox::AcceptRole, IDOK},
                   {"&Cancel", QMessageBox::RejectRole, IDCANCEL}};
        break;
    case MB_YESNOCANCEL:
        choices = {{"&Yes", QMessageBox::YesRole, IDYES},
                   {"&No", QMessageBox::NoRole, IDNO},
                   {"&Cancel", QMessageBox::RejectRole, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{"&Yes", QMessageBox::YesRole, IDYES}, {"&No", QMessageBox::NoRole, IDNO}};
        break;
    case MB_RELOADKEEP:
        choices = {{"&Reload", QMessageBox::DestructiveRole, IDYES},
                   {"&Keep", QMessageBox::RejectRole, IDNO}};
        break;
    case MB_RELOADSAVEAS:
        choices = {{"&Reload", QMessageBox::DestructiveRole, IDYES},
                   {"Save &As...", QMessageBox::AcceptRole, IDNO},
                   {"&Cancel", QMessageBox::RejectRole, IDCANCEL}};
        break;
    case MB_YESNOLATER:
        choices = {{"&Yes", QMessageBox::YesRole, IDYES},
                   {"&No", QMessageBox::NoRole, IDNO},
                   {"&Later", QMessageBox::RejectRole, IDCANCEL}};
        break;
    default:
        choices = {{"&OK", QMessageBox::AcceptRole, IDOK}};
        break;
    }
    std::vector<std::pair<QAbstractButton *, int>> buttons;
    for (const Choice &c : choices)
        buttons.emplace_back(box.addButton(QString::fromLatin1(c.text), c.role), c.answer);
    // Enter never throws changes away: Reload is never the default.
    unsigned set = flags & MB_BUTTONMASK;
    size_t preferred = set == MB_RELOADKEEP || set == MB_RELOADSAVEAS ||
                               ((flags & MB_DEFMASK) == MB_DEFBUTTON2 && buttons.size() > 1)
                           ? 1
                           : 0;
    box.setDefaultButton(static_cast<QPushButton *>(buttons[preferred].first));
    // Esc answers Cancel, or No, or OK: the last button is always the one that backs out.
    box.setEscapeButton(buttons.back().first);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (const auto &[button, answer] : buttons)
        if (button == clicked)
            return answer;
    return buttons.back().second;
}

} // namespace vantor
