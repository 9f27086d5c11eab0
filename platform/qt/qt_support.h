// Small helpers of the Qt platform: key codes, texts, colours and the program's icons.
#pragma once

#include "platform/platform.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

#include <string>
#include <string_view>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace vantor {

// The buttons and modifier keys held during a mouse event, as a mouse message's WPARAM.
WPARAM MouseKeys(const QMouseEvent &event);

// The virtual key of a key event (letters 65-90, digits 48-57, F1 112, arrows 37-40, ...);
// 0 for keys the editor is not told about (Alt, the lock keys, dead keys).
int VirtualKeyFor(const QKeyEvent &event);
// The printable character the key makes in this keyboard layout, as one byte; 0 when none.
char32_t KeyText(const QKeyEvent &event);

inline QColor ToQColor(Color c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Texts of the core (UTF-8 on this platform).
inline QString ToQString(const std::string &s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string FromQString(const QString &s) { return s.toUtf8().toStdString(); }

// The characters of a text drawn one a cell (the printed page, the owner-drawn areas): its
// UTF-8 sequences, and each byte of no valid sequence as its Latin-1 character.
QList<char32_t> CellCharacters(std::string_view text);

// The program icon "VANTOR".
QIcon ProgramIcon();
// An icon resource by name ("VANTOR", "COL1".."COL16") drawn at the given size.
QPixmap IconPixmap(const std::string &name, QSize size);

// A message box with the caption, text, icon and buttons of the flags; returns IDOK,
// IDCANCEL, IDYES or IDNO.
int RunMessageBox(QWidget *parent, const std::string &text, const std::string &caption,
                  unsigned flags);

} // namespace vantor
