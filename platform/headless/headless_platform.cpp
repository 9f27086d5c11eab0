#include "platform/headless/headless_platform.h"

#include "base/utf8.h"
#include "platform/key_translation.h"
#include "resources/input_filter.h"

#include <algorithm>

namespace vantor {

// ---- dialogs ---------------------------------------------------------------------------

HeadlessDialog::HeadlessDialog(const DialogTemplate &t, DialogProc proc, HeadlessPlatform &platform)
    : template_(t), proc_(proc), platform_(platform) {
    for (const ControlTemplate &c : t.controls) {
        if (c.kind != ControlKind::Edit && c.kind != ControlKind::ListBox)
            texts_[c.id] = c.text;
        enabled_[c.id] = true;
    }
}

void HeadlessDialog::End(int code) {
    ended_ = true;
    endCode_ = code;
}

std::string HeadlessDialog::GetText(int controlId) const {
    auto it = texts_.find(controlId);
    return it == texts_.end() ? std::string() : it->second;
}

void HeadlessDialog::SetText(int controlId, const std::string &text) { texts_[controlId] = text; }

bool HeadlessDialog::GetCheck(int controlId) const {
    auto it = checks_.find(controlId);
    return it != checks_.end() && it->second;
}

void HeadlessDialog::SetCheck(int controlId, bool checked) { checks_[controlId] = checked; }

void HeadlessDialog::Type(int controlId, const std::string &text) {
    const ControlTemplate *c = template_.Find(controlId);
    if (!c) {
        platform_.failures_.push_back("dialog " + std::to_string(template_.resourceId) +
                                      " has no control " + std::to_string(controlId));
        return;
    }
    InputFilter filter = ParseControlString(c->controlString);
    // A field that reports its changes does so after every keystroke, as typing would.
    std::vector<std::string> keystrokes;
    if (c->notifyChanges)
        for (char ch : text)
            keystrokes.emplace_back(1, ch);
    else
        keystrokes.push_back(text);
    for (const std::string &keys : keystrokes) {
        if (ended_)
            return;
        bool refused = false;
        std::string before = texts_[controlId];
        texts_[controlId] = filter.Type(before, keys, &refused);
        if (refused && filter.beep)
            platform_.Beep(BEEP_DEFAULT);
        if (refused && !filter.mboxText.empty())
            platform_.MessageBox(filter.mboxText, filter.mboxCaption, MB_OK | MB_ICONEXCLAMATION);
        if (c->notifyChanges && texts_[controlId] != before)
            proc_(*this, WM_COMMAND, MakeWParam(controlId, EN_CHANGE), 0);
    }
}

void HeadlessDialog::Tick(int controlId, bool on) {
    if (!template_.Find(controlId))
        platform_.failures_.push_back("dialog " + std::to_string(template_.resourceId) +
                                      " has no box " + std::to_string(controlId));
    checks_[controlId] = on;
}

void HeadlessDialog::Click(int controlId) {
    if (ended_)
        return;
    proc_(*this, WM_COMMAND, static_cast<WPARAM>(controlId), 0);
}

namespace {

// The letter after a single '&' in a control's text, or 0.
char MnemonicOf(const std::string &text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1];
        ++i;
    }
    return 0;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

} // namespace

bool HeadlessDialog::PressAlt(char letter) {
    for (const ControlTemplate &c : template_.controls) {
        if (Upper(MnemonicOf(c.text)) != Upper(letter) || !enabled_[c.id])
            continue;
        if (c.kind == ControlKind::CheckBox)
            checks_[c.id] = !GetCheck(c.id);
        else if (c.kind != ControlKind::Button && c.kind != ControlKind::DefaultButton &&
                 c.kind != ControlKind::RadioButton)
            continue;
        if (c.kind == ControlKind::RadioButton)
            checks_[c.id] = true;
        Click(c.id);
        return true;
    }
    return false;
}

void HeadlessDialog::PressEnter() {
    for (const ControlTemplate &c : template_.controls)
        if (c.kind == ControlKind::DefaultButton)
            return Click(c.id);
    Click(IDOK);
}

void HeadlessDialog::PressEscape() { Click(IDCANCEL); }

void HeadlessDialog::Invalidate(int controlId) {
    areas_[controlId].clear();
    int outer = painting_;
    painting_ = controlId;
    proc_(*this, WM_PAINT, static_cast<WPARAM>(controlId), 0);
    painting_ = outer;
}

void HeadlessDialog::Repaint() {
    for (const ControlTemplate &c : template_.controls)
        if (c.kind == ControlKind::OwnerDraw)
            Invalidate(c.id);
}

void HeadlessDialog::DrawText(int controlId, int x, int y, std::string_view text, Color textColor,
                              Color background) {
    if (controlId != painting_) {
        platform_.failures_.push_back("area " + std::to_string(controlId) +
                                      " drawn outside its WM_PAINT");
        return;
    }
    if (x < 0 || y < 0)
        return;
    int row = y / platform_.cellHeight_, column = x / platform_.cellWidth_;
    for (size_t i = 0; i < text.size(); ++i)
        areas_[controlId][{row, column + static_cast<int>(i)}] = {text[i], textColor, background};
}

const Cell &HeadlessDialog::AreaCell(int controlId, int column, int row) const {
    static const Cell empty;
    auto area = areas_.find(controlId);
    if (area == areas_.end())
        return empty;
    auto cell = area->second.find({row, column});
    return cell == area->second.end() ? empty : cell->second;
}

std::string HeadlessDialog::AreaRowText(int controlId, int row) const {
    std::string text;
    auto area = areas_.find(controlId);
    if (area != areas_.end())
        for (const auto &[at, cell] : area->second)
            if (at.first == row) {
                text.resize(std::max(text.size(), static_cast<size_t>(at.second) + 1), ' ');
                text[static_cast<size_t>(at.second)] = cell.ch;
            }
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

Rect HeadlessDialog::ControlBounds(int controlId) const {
    if (auto it = moved_.find(controlId); it != moved_.end())
        return it->second;
    const ControlTemplate *c = template_.Find(controlId);
    if (!c)
        return {};
    const int x = c->x * platform_.cellWidth_ / 4, y = c->y * platform_.cellHeight_ / 8;
    return {x, y, x + c->width * platform_.cellWidth_ / 4,
            y + c->height * platform_.cellHeight_ / 8};
}

Rect HeadlessDialog::ControlRect(int controlId) const {
    Rect r = ControlBounds(controlId);
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

void HeadlessDialog::ClickArea(int controlId, int x, int y) {
    const ControlTemplate *c = template_.Find(controlId);
    if (!c || c->kind != ControlKind::OwnerDraw) {
        platform_.failures_.push_back("dialog " + std::to_string(template_.resourceId) +
                                      " has no area " + std::to_string(controlId));
        return;
    }
    if (!ended_)
        proc_(*this, WM_LBUTTONDOWN, static_cast<WPARAM>(controlId), MakeLParam(x, y));
}

void HeadlessDialog::Resize(int width, int height) {
    if (!ended_ && template_.Resizable)
        proc_(*this, WM_SIZE, 0, MakeLParam(width, height));
}

void HeadlessDialog::SetScrollRange(int controlId, int low, int high) {
    scrollRanges_[controlId] = {low, high};
}

int HeadlessDialog::ScrollPos(int controlId) const {
    auto it = scrollPos_.find(controlId);
    return it == scrollPos_.end() ? 0 : it->second;
}

std::pair<int, int> HeadlessDialog::ScrollRange(int controlId) const {
    auto it = scrollRanges_.find(controlId);
    return it == scrollRanges_.end() ? std::pair<int, int>(0, 0) : it->second;
}

void HeadlessDialog::PassMessages() {
    ++passes_;
    if (whilePassing_ && !ended_)
        whilePassing_(*this);
}

void HeadlessDialog::Key(int virtualKey) {
    if (!ended_)
        proc_(*this, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
}

void HeadlessDialog::Scroll(int controlId, int code, int position) {
    const ControlTemplate *c = template_.Find(controlId);
    if (!c || c->kind != ControlKind::ScrollBar) {
        platform_.failures_.push_back("dialog " + std::to_string(template_.resourceId) +
                                      " has no scroll bar " + std::to_string(controlId));
        return;
    }
    if (!ended_)
        proc_(*this, WM_VSCROLL, MakeWParam(code, position), controlId);
}

void HeadlessDialog::Send(unsigned message, WPARAM wParam, LPARAM lParam) {
    proc_(*this, message, wParam, lParam);
}

void HeadlessDialog::AddListItem(int controlId, const std::string &text) {
    lists_[controlId].push_back(text);
}

void HeadlessDialog::ClearList(int controlId) {
    lists_[controlId].clear();
    selections_[controlId] = -1;
}

int HeadlessDialog::ListCount(int controlId) const {
    auto it = lists_.find(controlId);
    return it == lists_.end() ? 0 : static_cast<int>(it->second.size());
}

int HeadlessDialog::ListSelection(int controlId) const {
    auto it = selections_.find(controlId);
    return it == selections_.end() ? -1 : it->second;
}

void HeadlessDialog::SetListSelection(int controlId, int index) {
    selections_[controlId] = index >= 0 && index < ListCount(controlId) ? index : -1;
}

std::vector<std::string> HeadlessDialog::ListItems(int controlId) const {
    auto it = lists_.find(controlId);
    return it == lists_.end() ? std::vector<std::string>() : it->second;
}

void HeadlessDialog::SelectListItem(int controlId, int index) {
    if (ended_)
        return;
    if (index < 0 || index >= ListCount(controlId)) {
        platform_.failures_.push_back("dialog " + std::to_string(template_.resourceId) + " list " +
                                      std::to_string(controlId) + " has no entry " +
                                      std::to_string(index));
        return;
    }
    selections_[controlId] = index;
    proc_(*this, WM_COMMAND, MakeWParam(controlId, LBN_SELCHANGE), 0);
}

bool HeadlessDialog::FireTimer(int timerId) {
    if (ended_ || !timers_.count(timerId))
        return false;
    proc_(*this, WM_TIMER, static_cast<WPARAM>(timerId), 0);
    return true;
}

int HeadlessDialog::RunTimer(int timerId, int maxTicks) {
    int ticks = 0;
    while (ticks < maxTicks && FireTimer(timerId))
        ++ticks;
    return ticks;
}

// ---- platform --------------------------------------------------------------------------

HeadlessPlatform::HeadlessPlatform(int clientWidth, int clientHeight, int cellWidth, int cellHeight)
    : width_(clientWidth), height_(clientHeight), cellWidth_(cellWidth), cellHeight_(cellHeight) {
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items) {
            menuEnabled_[item.id] = !item.greyed;
            menuChecked_[item.id] = item.checked;
        }
    ResizeGrid();
}

void HeadlessPlatform::ResizeGrid() {
    columns_ = width_ / cellWidth_ + 1;
    rows_ = height_ / cellHeight_ + 1;
    grid_.assign(static_cast<size_t>(columns_ * rows_), Cell{});
}

bool HeadlessPlatform::CreateMainWindow(WindowProc proc) {
    proc_ = proc;
    windowExists_ = true;
    proc_(kMainWindow, WM_CREATE, 0, 0);
    return true;
}

void HeadlessPlatform::ShowMaximized() {
    maximized_ = true;
    proc_(kMainWindow, WM_SIZE, 0, MakeLParam(width_, height_));
    if (focus_)
        proc_(kMainWindow, WM_SETFOCUS, 0, 0);
}

void HeadlessPlatform::DestroyMainWindow() {
    if (!windowExists_)
        return;
    windowExists_ = false;
    proc_(kMainWindow, WM_DESTROY, 0, 0);
}

Rect HeadlessPlatform::ClientRectOnScreen() const {
    // The client area sits 40 pixels below the top of the screen (title and menu bars).
    return {0, 40, width_, 40 + height_};
}

void HeadlessPlatform::DrawText(int x, int y, std::string_view text, Color textColor,
                                Color background) {
    if (y < 0 || x < 0)
        return;
    int row = y / cellHeight_;
    int column = x / cellWidth_;
    if (row >= rows_)
        return;
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns_; ++i) {
        Cell &cell = grid_[static_cast<size_t>(row * columns_ + column + static_cast<int>(i))];
        cell.ch = text[i];
        cell.code = static_cast<unsigned char>(text[i]);
        cell.text = textColor;
        cell.background = background;
    }
}

void HeadlessPlatform::DrawCharacters(int x, int y, std::string_view utf8, Color textColor,
                                      Color background) {
    if (y < 0 || x < 0)
        return;
    int row = y / cellHeight_;
    int column = x / cellWidth_;
    if (row >= rows_)
        return;
    size_t i = 0;
    while (i < utf8.size() && column < columns_) {
        size_t size;
        int cells = CharCells(utf8, i, &size, TextEncoding::Utf8);
        Utf8Char c = DecodeUtf8(utf8, i);
        for (int k = 0; k < cells && column < columns_; ++k, ++column) {
            Cell &cell = grid_[static_cast<size_t>(row * columns_ + column)];
            cell.code = k == 0 ? c.Code : 0;
            cell.ch = c.Code < 0x80 ? static_cast<char>(c.Code) : '?';
            cell.text = textColor;
            cell.background = background;
        }
        i += size;
    }
}

void HeadlessPlatform::CreateCaret(int, int) {
    caretExists_ = true;
    caretShowCount_ = 0;
}

bool HeadlessPlatform::IsMenuItemEnabled(int id) const {
    auto it = menuEnabled_.find(id);
    return it != menuEnabled_.end() && it->second;
}

bool HeadlessPlatform::IsMenuItemChecked(int id) const {
    auto it = menuChecked_.find(id);
    return it != menuChecked_.end() && it->second;
}

std::string HeadlessPlatform::StatusField(int fieldId) const {
    auto it = status_.find(fieldId);
    return it == status_.end() ? std::string() : it->second;
}

CursorKind HeadlessPlatform::SetCursor(CursorKind cursor) {
    CursorKind previous = cursorKind_;
    cursorKind_ = cursor;
    return previous;
}

int HeadlessPlatform::MessageBox(const std::string &text, const std::string &caption,
                                 unsigned flags) {
    int answer = IDCANCEL;
    if (boxScript_.empty()) {
        failures_.push_back("unexpected message box \"" + text + "\" (" + caption + ")");
    } else {
        ScriptedMessageBox s = boxScript_.front();
        boxScript_.pop_front();
        if (!s.expectText.empty() && text.find(s.expectText) == std::string::npos)
            failures_.push_back("message box \"" + text + "\" where \"" + s.expectText +
                                "\" was expected");
        answer = s.answer;
        if (s.whileShown)
            s.whileShown();
    }
    shownBoxes_.push_back({text, caption, flags, answer});
    return answer;
}

FileDialogResult HeadlessPlatform::RunFileDialog(const FileDialogRequest &request) {
    fileRequests_.push_back(request);
    FileDialogResult result;
    if (fileScript_.empty()) {
        failures_.push_back("unexpected file dialog \"" + request.caption + "\"");
        return result;
    }
    std::string path = fileScript_.front();
    fileScript_.pop_front();
    if (path.empty())
        return result;
    result.chosen = true;
    result.path = path;
    size_t slash = path.find_last_of('/');
    result.title = slash == std::string::npos ? path : path.substr(slash + 1);
    return result;
}

int HeadlessPlatform::RunDialog(const DialogTemplate &dialog, DialogProc proc, void *userData) {
    dialogsRun_.push_back(dialog.resourceId);
    if (failNextDialog_) {
        failNextDialog_ = false;
        return -1;
    }
    if (dialogScript_.empty() || dialogScript_.front().resourceId != dialog.resourceId) {
        failures_.push_back("unexpected dialog " + std::to_string(dialog.resourceId));
        return -1;
    }
    ScriptedDialog script = std::move(dialogScript_.front());
    dialogScript_.pop_front();
    HeadlessDialog view(dialog, proc, *this);
    view.userData = userData;
    proc(view, WM_INITDIALOG, 0, 0);
    // A resizable dialog opens over the main window's client area.
    view.Resize(width_, height_);
    if (script.actions)
        script.actions(view);
    if (!view.Ended()) {
        failures_.push_back("dialog " + std::to_string(dialog.resourceId) +
                            " was still open when its script ended");
        return IDCANCEL;
    }
    return view.EndCode();
}

DialogView *HeadlessPlatform::OpenModelessDialog(const DialogTemplate &dialog, DialogProc proc,
                                                 void *userData) {
    dialogsRun_.push_back(dialog.resourceId);
    if (failNextDialog_) {
        failNextDialog_ = false;
        return nullptr;
    }
    std::erase_if(modeless_, [](const std::unique_ptr<HeadlessDialog> &d) { return d->Ended(); });
    modeless_.push_back(std::make_unique<HeadlessDialog>(dialog, proc, *this));
    HeadlessDialog &view = *modeless_.back();
    view.userData = userData;
    proc(view, WM_INITDIALOG, 0, 0);
    view.Resize(width_, height_);
    return view.Ended() ? nullptr : &view;
}

HeadlessDialog *HeadlessPlatform::OpenDialog(int resourceId) {
    for (auto &d : modeless_)
        if (!d->Ended() && d->ResourceId() == resourceId)
            return d.get();
    return nullptr;
}

void HeadlessPlatform::OpenHelp(const std::string &helpFile, HelpTopic topic, int section) {
    helpRequests_.push_back({helpFile, topic, section});
}

LRESULT HeadlessPlatform::Send(unsigned message, WPARAM wParam, LPARAM lParam) {
    return proc_(kMainWindow, message, wParam, lParam);
}

void HeadlessPlatform::PressKey(int virtualKey, bool shift, bool ctrl, char text) {
    bool shiftWas = IsKeyDown(VK_SHIFT), ctrlWas = IsKeyDown(VK_CONTROL);
    SetKeyDown(VK_SHIFT, shift);
    SetKeyDown(VK_CONTROL, ctrl);
    DeliverKeyPress(proc_, virtualKey, shift, ctrl, static_cast<unsigned char>(text));
    DeliverKeyUp(proc_, virtualKey);
    SetKeyDown(VK_SHIFT, shiftWas);
    SetKeyDown(VK_CONTROL, ctrlWas);
}

void HeadlessPlatform::TypeText(const std::string &text) {
    for (char c : text) {
        if (c == '\n') {
            PressKey(VK_RETURN);
        } else if (c >= 'a' && c <= 'z') {
            PressKey(c - 'a' + 'A', false, false, c);
        } else if (c >= 'A' && c <= 'Z') {
            PressKey(c, true, false, c);
        } else if (c >= '0' && c <= '9') {
            PressKey(c, false, false, c);
        } else if (c == ' ') {
            PressKey(VK_SPACE, false, false, c);
        } else {
            PressKey(0xBA, false, false, c); // a punctuation key
        }
    }
}

void HeadlessPlatform::SetKeyDown(int virtualKey, bool down) {
    if (down)
        keysDown_.insert(virtualKey);
    else
        keysDown_.erase(virtualKey);
}

void HeadlessPlatform::ShowSidePane(PaneProc proc, int width) {
    PaneProc before = paneProc_;
    if (!proc && paneFocus_ && before)
        before(WM_KILLFOCUS, 0, 0);
    paneProc_ = proc;
    paneFocus_ = paneFocus_ && proc;
    if (!proc) {
        paneStrokes_.clear();
        paneTexts_.clear();
        paneInvalid_ = false;
        return;
    }
    paneWidth_ = std::max(1, width);
    proc(WM_SIZE, 0, MakeLParam(paneWidth_, height_));
    paneInvalid_ = true;
}

void HeadlessPlatform::PresentSidePane(DrawingSurface &picture) {
    if (auto *h = dynamic_cast<HeadlessDrawingSurface *>(&picture)) {
        paneStrokes_ = h->Strokes;
        paneTexts_ = h->Texts;
    }
    ++panePresents_;
}

void HeadlessPlatform::FocusSidePane(bool pane) {
    bool now = pane && paneProc_;
    if (now == paneFocus_)
        return;
    paneFocus_ = now;
    if (paneProc_)
        paneProc_(now ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    if (!now && proc_)
        proc_(kMainWindow, WM_SETFOCUS, 0, 0);
}

LRESULT HeadlessPlatform::SendToPane(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!paneProc_) {
        failures_.push_back("a message to a side pane that is not shown");
        return 0;
    }
    // A click gives the pane the keyboard, as on the desktop.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        FocusSidePane(true);
    return paneProc_(message, wParam, lParam);
}

bool HeadlessPlatform::PaintSidePane() {
    if (!paneProc_ || !paneInvalid_)
        return false;
    paneInvalid_ = false;
    paneProc_(WM_PAINT, 0, 0);
    return true;
}

void HeadlessPlatform::PressKeyInPane(int virtualKey, bool shift, bool ctrl) {
    DeliverPaneKeyPress(proc_, paneProc_, virtualKey, shift, ctrl);
}

void HeadlessPlatform::DragSplitter(int paneWidth) {
    if (!paneProc_)
        return;
    paneWidth_ = std::max(1, paneWidth);
    paneProc_(WM_SIZE, 0, MakeLParam(paneWidth_, height_));
    paneInvalid_ = true;
}

void HeadlessPlatform::FireTimer(int id) {
    if (timers_.count(id))
        proc_(kMainWindow, WM_TIMER, static_cast<WPARAM>(id), 0);
}

void HeadlessPlatform::Resize(int clientWidth, int clientHeight) {
    width_ = clientWidth;
    height_ = clientHeight;
    ResizeGrid();
    if (proc_)
        proc_(kMainWindow, WM_SIZE, 0, MakeLParam(clientWidth, clientHeight));
}

void HeadlessPlatform::ExpectMessageBox(int answer, const std::string &expectText,
                                        std::function<void()> whileShown) {
    boxScript_.push_back({answer, expectText, std::move(whileShown)});
}

void HeadlessPlatform::ExpectFileDialog(const std::string &path) { fileScript_.push_back(path); }

void HeadlessPlatform::ExpectDialog(int resourceId, std::function<void(HeadlessDialog &)> actions) {
    dialogScript_.push_back({resourceId, std::move(actions)});
}

const Cell &HeadlessPlatform::CellAt(int column, int row) const {
    static const Cell outside;
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_)
        return outside;
    return grid_[static_cast<size_t>(row * columns_ + column)];
}

std::string HeadlessPlatform::RowText(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c)
        text += CellAt(c, row).ch;
    return text;
}

std::string HeadlessPlatform::RowCharacters(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
        char bytes[4];
        if (char32_t code = CellAt(c, row).code)
            text.append(bytes, static_cast<size_t>(EncodeUtf8(code, bytes)));
    }
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string HeadlessPlatform::RowTextTrimmed(int row) const {
    std::string text = RowText(row);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::vector<std::string> HeadlessPlatform::Failures() const {
    std::vector<std::string> all = failures_;
    for (const ScriptedMessageBox &s : boxScript_)
        all.push_back("scripted message box not shown: " + s.expectText);
    for (const std::string &f : fileScript_)
        all.push_back("scripted file dialog not shown: " + f);
    for (const ScriptedDialog &d : dialogScript_)
        all.push_back("scripted dialog not shown: " + std::to_string(d.resourceId));
    if (!printScript_.empty())
        all.push_back("scripted print dialog not shown");
    return all;
}

} // namespace vantor
