// The main window on the offscreen desktop, driven through the recording window procedure:
// title, menus and their states, menu help, keys, mouse, scroll bar, size, close, timers,
// painting, caret and status line.
#include "tests/qt/qt_test_support.h"

#include "platform/qt/main_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

namespace vantor {
namespace {

using MainWindowTest = QtPlatformTest;

TEST_F(MainWindowTest, WindowHasTitleIconAndTheMenuOfTheResources) {
    QMainWindow *w = platform->Window();
    EXPECT_EQ(w->windowTitle().toStdString(), "Vantor NC Editor");
    EXPECT_FALSE(w->windowIcon().isNull());

    const QList<QAction *> popups = w->menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(MainMenu().size()));
    for (size_t p = 0; p < MainMenu().size(); ++p) {
        const MenuPopup &popup = MainMenu()[p];
        QMenu *menu = popups[static_cast<qsizetype>(p)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title().toStdString(), popup.text);
        std::vector<std::string> texts, expected;
        for (QAction *a : menu->actions())
            texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        for (const MenuItem &item : popup.items)
            expected.push_back(item.id ? item.text : "-");
        EXPECT_EQ(texts, expected) << popup.text;
    }
    QAction *colors = platform->MenuAction(IDM_ENABLE_COLORS);
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->text().toStdString(), "&Enable Colors\tF3");
    EXPECT_TRUE(colors->isChecked());
    EXPECT_TRUE(platform->IsMenuItemChecked(IDM_ENABLE_COLORS));
    EXPECT_FALSE(platform->MenuAction(IDM_END_RECORD)->isEnabled());
    EXPECT_FALSE(platform->IsMenuItemEnabled(IDM_END_RECORD));
    EXPECT_FALSE(platform->MenuAction(IDM_NC_MODE)->isChecked());
}

TEST_F(MainWindowTest, MenuStateFollowsTheEditorAndItemsSendCommands) {
    platform->EnableMenuItem(IDM_SAVE, false);
    platform->CheckMenuItem(IDM_NC_MODE, true);
    platform->CheckMenuItem(IDM_ENABLE_COLORS, false);
    EXPECT_FALSE(platform->MenuAction(IDM_SAVE)->isEnabled());
    EXPECT_TRUE(platform->MenuAction(IDM_NC_MODE)->isChecked());
    EXPECT_FALSE(platform->MenuAction(IDM_ENABLE_COLORS)->isChecked());
    EXPECT_FALSE(platform->IsMenuItemEnabled(IDM_SAVE));
    EXPECT_TRUE(platform->IsMenuItemChecked(IDM_NC_MODE));

    // Choosing a checked item sends the command; the mark stays until the editor changes it.
    platform->MenuAction(IDM_NC_MODE)->trigger();
    auto commands = MessagesOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(IDM_NC_MODE));
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_TRUE(platform->MenuAction(IDM_NC_MODE)->isChecked());
}

TEST_F(MainWindowTest, AltLetterOpensItsMenuAndTheMenuHelpShowsInTheStatusLine) {
    platform->SetStatusField(STATUS_MESSAGE, "Edit Mode...");
    QTest::keyClick(platform->Window(), Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "&View");
    // Opened from the keyboard the first item is highlighted, and its help shows.
    EXPECT_EQ(platform->StatusField(STATUS_MESSAGE), "Set environment colors");

    menu->setActiveAction(platform->MenuAction(IDM_ENABLE_COLORS));
    EXPECT_EQ(platform->StatusField(STATUS_MESSAGE), "Enable or disable colors");
    EXPECT_EQ(platform->StatusLabel(STATUS_MESSAGE)->text().toStdString(),
              "Enable or disable colors");

    // The item's mnemonic chooses it; the covered message comes back before the command runs.
    QTest::keyClick(menu, Qt::Key_N);
    ASSERT_TRUE(QTest::qWaitFor([] { return !MessagesOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(MessagesOf(WM_COMMAND)[0].wParam, static_cast<WPARAM>(IDM_NC_MODE));
    QTest::qWait(20);
    EXPECT_EQ(platform->StatusField(STATUS_MESSAGE), "Edit Mode...");
    EXPECT_TRUE(MessagesOf(WM_KEYDOWN).empty()) << "Alt+V is no key for the editor";
}

TEST_F(MainWindowTest, EscapeClosesTheMenuAndRestoresTheMessage) {
    platform->SetStatusField(STATUS_MESSAGE, "Loading file...");
    // Opened with the mouse nothing is highlighted yet: the popup's own help shows.
    QMenuBar *bar = platform->Window()->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(bar->actions()[0]).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(platform->StatusField(STATUS_MESSAGE), "File operations");
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return platform->StatusField(STATUS_MESSAGE) == "Loading file..."; }));
    EXPECT_TRUE(MessagesOf(WM_COMMAND).empty());
}

// Esc in an open menu leaves its title highlighted in the menu bar, which then holds the
// keyboard: an accelerator typed next is still the editor's command, and the text gets the
// keys back. Keys go where the keyboard would send them: to the widget with the focus.
TEST_F(MainWindowTest, AnAcceleratorAfterEscInAMenuRunsItsCommand) {
    struct OpenCase {
        const char *name;
        bool withMouse;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;
    };
    const OpenCase cases[] = {
        {"Alt+E then Ctrl+Z", false, Qt::Key_Z, Qt::ControlModifier, IDM_UNDO},
        {"clicked File then Ctrl+S", true, Qt::Key_S, Qt::ControlModifier, IDM_SAVE},
        {"Alt+E then F7", false, Qt::Key_F7, Qt::NoModifier, IDM_NC_MODE},
    };
    QMenuBar *bar = platform->Window()->menuBar();
    for (const OpenCase &c : cases) {
        SentMessages().clear();
        if (c.withMouse)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(bar->actions()[0]).center());
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << c.name;
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }))
            << c.name;
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        auto commands = MessagesOf(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(c.command)) << c.name;
        EXPECT_TRUE(View()->hasFocus()) << c.name;
        EXPECT_EQ(bar->activeAction(), nullptr) << c.name << ": the menu bar stays highlighted";
        // The next key is typed into the text again.
        SentMessages().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        EXPECT_EQ(MessagesOf(WM_CHAR).size(), 1u) << c.name;
    }
}

// While the menu bar holds the keyboard after Esc, its title shows it: arrows and letters
// go to the menu bar then, not to the text. A second Esc gives the keyboard back.
TEST_F(MainWindowTest, TheMenuBarShowsItHoldsTheKeyboardAfterEsc) {
    QMenuBar *bar = platform->Window()->menuBar();
    QAction *edit = bar->actions()[1];
    auto highlighted = [&] {
        const QImage image = bar->grab(bar->actionGeometry(edit)).toImage();
        const QColor highlight = bar->palette().color(QPalette::Highlight);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == highlight)
                    return true;
        return false;
    };
    EXPECT_FALSE(highlighted());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(bar->activeAction(), edit);
    EXPECT_TRUE(highlighted()) << "the menu bar holds the keyboard unseen";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(View()->hasFocus());
    EXPECT_FALSE(highlighted());
}

// Each item of File and Edit has a letter of its own, which chooses it at once; the letter of
// a greyed item chooses nothing and leaves the menu open.
TEST_F(MainWindowTest, EachLetterOfFileAndEditChoosesItsItem) {
    struct LetterCase {
        Qt::Key menuKey;
        Qt::Key key;
        int command;
        int greyed = 0; // an item greyed first
    };
    const LetterCase cases[] = {
        {Qt::Key_F, Qt::Key_O, IDM_OPEN},      {Qt::Key_F, Qt::Key_C, IDM_CLOSE},
        {Qt::Key_F, Qt::Key_S, IDM_SAVE},      {Qt::Key_F, Qt::Key_A, IDM_SAVEAS},
        {Qt::Key_F, Qt::Key_M, IDM_MERGE},     {Qt::Key_F, Qt::Key_P, IDM_PRINT},
        {Qt::Key_F, Qt::Key_R, IDM_COMPARE},   {Qt::Key_F, Qt::Key_X, IDM_EXIT},
        {Qt::Key_E, Qt::Key_U, IDM_UNDO},      {Qt::Key_E, Qt::Key_R, IDM_REDO},
        {Qt::Key_E, Qt::Key_T, IDM_CUT},       {Qt::Key_E, Qt::Key_C, IDM_COPY},
        {Qt::Key_E, Qt::Key_P, IDM_PASTE},     {Qt::Key_E, Qt::Key_D, IDM_DELETE},
        {Qt::Key_E, Qt::Key_E, IDM_REPLACE},   {Qt::Key_E, Qt::Key_W, IDM_ROW_GOTO},
        {Qt::Key_E, Qt::Key_L, IDM_LINE_GOTO}, {Qt::Key_E, Qt::Key_F, IDM_FIND},
        {Qt::Key_E, Qt::Key_R, 0, IDM_REDO},   {Qt::Key_E, Qt::Key_W, 0, IDM_ROW_GOTO},
        {Qt::Key_F, Qt::Key_C, 0, IDM_CLOSE},
    };
    for (const LetterCase &c : cases) {
        const std::string name = std::to_string(c.command ? c.command : c.greyed);
        for (const MenuPopup &popup : MainMenu())
            for (const MenuItem &item : popup.items)
                if (item.id)
                    platform->EnableMenuItem(item.id, item.id != c.greyed);
        SentMessages().clear();
        QTest::keyClick(QApplication::focusWidget(), c.menuKey, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << name;
        QTest::keyClick(QApplication::activePopupWidget(), c.key);
        if (c.command) {
            auto commands = MessagesOf(WM_COMMAND);
            ASSERT_EQ(commands.size(), 1u) << name;
            EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(c.command)) << name;
        } else {
            QTest::qWait(50);
            EXPECT_TRUE(MessagesOf(WM_COMMAND).empty()) << name;
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << name;
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }))
            << name;
    }
}

struct KeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;                // expected WM_COMMAND, 0 for none
    int keyDown;                // expected WM_KEYDOWN virtual key, 0 for none
    int character;              // expected WM_CHAR, 0 for none
    const char *text = nullptr; // the text the keyboard layout gives, when QTest guesses wrong
};

TEST_F(MainWindowTest, KeysBecomeCommandsOrKeyDownCharacterAndKeyUp) {
    const KeyCase cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, 0, 'A', 'a'},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, 0, 'A', 'A', "A"},
        {"shifted digit", Qt::Key_ParenLeft, Qt::ShiftModifier, 0, '9', '(', "("},
        {"period", Qt::Key_Period, Qt::NoModifier, 0, 0xBE, '.'},
        {"digit", Qt::Key_7, Qt::NoModifier, 0, '7', '7'},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, IDM_OPEN, 0, 0},
        {"Ctrl+B", Qt::Key_B, Qt::ControlModifier, 0, 'B', 2},
        {"Tab stays in the text", Qt::Key_Tab, Qt::NoModifier, 0, VK_TAB, 9},
        {"Enter", Qt::Key_Return, Qt::NoModifier, 0, VK_RETURN, 13},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 0, VK_RETURN, 10},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, 0, VK_ESCAPE, 27},
        {"F3", Qt::Key_F3, Qt::NoModifier, IDM_ENABLE_COLORS, 0, 0},
        {"F9", Qt::Key_F9, Qt::NoModifier, IDM_BACKPLOT, 0, 0},
        {"F11", Qt::Key_F11, Qt::NoModifier, 0, VkFunction(11), 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, IDM_DELETE, 0, 0},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, IDM_CUT, 0, 0},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, IDM_PASTE, 0, 0},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, 0, VK_INSERT, 0},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, IDM_BACKSPACE, 0, 0},
        {"Left", Qt::Key_Left, Qt::NoModifier, 0, VK_LEFT, 0},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 0, VK_DOWN, 0},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 0, VK_NEXT, 0},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, VK_HOME, 0},
    };
    for (const KeyCase &c : cases) {
        SentMessages().clear();
        if (c.text)
            QTest::sendKeyEvent(QTest::Click, View(), c.key, QString(c.text), c.modifiers);
        else
            QTest::keyClick(View(), c.key, c.modifiers);
        // The Shift and Ctrl keys go down and up around the key, as on a keyboard; they are
        // looked at on their own below.
        std::vector<SentMessage> sent;
        for (const SentMessage &m : SentMessages())
            if (!((m.message == WM_KEYDOWN || m.message == WM_KEYUP) &&
                  (m.wParam == VK_SHIFT || m.wParam == VK_CONTROL)))
                sent.push_back(m);
        std::vector<unsigned> order;
        for (const SentMessage &m : sent)
            order.push_back(m.message);
        std::vector<unsigned> expected;
        if (c.command)
            expected.push_back(WM_COMMAND);
        if (c.keyDown)
            expected.push_back(WM_KEYDOWN);
        if (c.character)
            expected.push_back(WM_CHAR);
        expected.push_back(WM_KEYUP);
        EXPECT_EQ(order, expected) << c.name;
        for (const SentMessage &m : sent) {
            if (m.message == WM_COMMAND) {
                EXPECT_EQ(m.wParam, static_cast<WPARAM>(c.command)) << c.name;
            }
            if (m.message == WM_KEYDOWN) {
                EXPECT_EQ(m.wParam, static_cast<WPARAM>(c.keyDown)) << c.name;
                EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(m.lParam)), 1) << c.name;
                EXPECT_EQ(m.shift, bool(c.modifiers & Qt::ShiftModifier)) << c.name;
                EXPECT_EQ(m.ctrl, bool(c.modifiers & Qt::ControlModifier)) << c.name;
            }
            if (m.message == WM_CHAR) {
                EXPECT_EQ(m.wParam, static_cast<WPARAM>(c.character)) << c.name;
            }
        }
        EXPECT_TRUE(View()->hasFocus()) << c.name << " moved the focus";
    }
    EXPECT_FALSE(platform->IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(platform->IsKeyDown(VK_CONTROL));
    SentMessages().clear();
    QTest::keyClick(View(), Qt::Key_Up, Qt::ShiftModifier);
    std::vector<std::pair<unsigned, WPARAM>> keys;
    for (const SentMessage &m : SentMessages())
        keys.emplace_back(m.message, m.wParam);
    EXPECT_EQ(
        keys,
        (std::vector<std::pair<unsigned, WPARAM>>{
            {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_UP}, {WM_KEYUP, VK_UP}, {WM_KEYUP, VK_SHIFT}}));
}

TEST_F(MainWindowTest, ShiftKeyHeldIsSeenUntilReleased) {
    QTest::keyPress(View(), Qt::Key_Shift);
    EXPECT_TRUE(platform->IsKeyDown(VK_SHIFT));
    ASSERT_FALSE(MessagesOf(WM_KEYDOWN).empty());
    EXPECT_EQ(MessagesOf(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_SHIFT));
    QTest::keyRelease(View(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(platform->IsKeyDown(VK_SHIFT));
    ASSERT_FALSE(MessagesOf(WM_KEYUP).empty());
    EXPECT_EQ(MessagesOf(WM_KEYUP)[0].wParam, static_cast<WPARAM>(VK_SHIFT));
}

TEST_F(MainWindowTest, MouseButtonAndMovesCarryKeysAndClientPosition) {
    QTest::mousePress(View(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 45));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(-5, 70));
    auto downs = MessagesOf(WM_LBUTTONDOWN);
    auto ups = MessagesOf(WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(SignedLow(downs[0].lParam), 30);
    EXPECT_EQ(SignedHigh(downs[0].lParam), 45);
    EXPECT_EQ(ups[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(SignedLow(ups[0].lParam), -5) << "positions outside the view stay signed";
    EXPECT_EQ(SignedHigh(ups[0].lParam), 70);

    QTest::mouseMove(View(), QPoint(100, 20));
    ASSERT_TRUE(QTest::qWaitFor([] { return !MessagesOf(WM_MOUSEMOVE).empty(); }));
    auto moves = MessagesOf(WM_MOUSEMOVE);
    EXPECT_EQ(SignedLow(moves.back().lParam), 100);
    EXPECT_EQ(SignedHigh(moves.back().lParam), 20);
}

TEST_F(MainWindowTest, ScrollBarActionsBecomeScrollMessagesAndTheEditorPlacesTheThumb) {
    platform->SetScrollRange(0, 40, false);
    platform->SetScrollPos(10, true);
    QScrollBar *bar = platform->ScrollBar();
    ASSERT_EQ(bar->value(), 10);
    const std::pair<QAbstractSlider::SliderAction, int> cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderToMinimum, SB_TOP},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    };
    for (auto [action, code] : cases) {
        SentMessages().clear();
        bar->triggerAction(action);
        auto scrolls = MessagesOf(WM_VSCROLL);
        ASSERT_EQ(scrolls.size(), 1u) << code;
        EXPECT_EQ(LowWord(scrolls[0].wParam), code);
        EXPECT_EQ(bar->value(), 10) << "the bar does not move by itself, code " << code;
    }
    // Dragging the thumb: the position goes with the release.
    SentMessages().clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(25);
    bar->setSliderDown(false);
    auto scrolls = MessagesOf(WM_VSCROLL);
    ASSERT_FALSE(scrolls.empty());
    bool thumbPosition = false;
    for (const SentMessage &m : scrolls)
        if (LowWord(m.wParam) == SB_THUMBPOSITION) {
            thumbPosition = true;
            EXPECT_EQ(HighWord(m.wParam), 25);
        }
    EXPECT_TRUE(thumbPosition);

    // The wheel scrolls by lines, three a notch; a touchpad's small turns add up to notches.
    SentMessages().clear();
    for (int delta : {-120, 40, 40, 30, 10}) {
        QWheelEvent wheel(QPointF(10, 10), View()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &wheel);
    }
    std::vector<int> lines;
    for (const SentMessage &m : MessagesOf(WM_VSCROLL))
        lines.push_back(LowWord(m.wParam));
    EXPECT_EQ(lines, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP, SB_LINEUP,
                                       SB_LINEUP}));
}

TEST_F(MainWindowTest, ResizeSendsTheClientSize) {
    SentMessages().clear();
    platform->Window()->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitFor([] { return !MessagesOf(WM_SIZE).empty(); }));
    auto sizes = MessagesOf(WM_SIZE);
    Rect client = platform->ClientRect();
    EXPECT_EQ(SignedLow(sizes.back().lParam), client.right);
    EXPECT_EQ(SignedHigh(sizes.back().lParam), client.bottom);
    EXPECT_GT(client.right, 500);
    EXPECT_LT(client.right, 640) << "the scroll bar is beside the text";
    Rect screen = platform->ClientRectOnScreen();
    EXPECT_EQ(screen.right - screen.left, client.right);
}

TEST_F(MainWindowTest, CloseAsksTheEditorAndTheWindowStaysUntilDestroyed) {
    platform->Window()->close();
    EXPECT_EQ(MessagesOf(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(platform->Window()->isVisible());
    platform->DestroyMainWindow();
    EXPECT_EQ(MessagesOf(WM_DESTROY).size(), 1u);
    EXPECT_EQ(platform->Window(), nullptr);
    // After the quit is posted the loop ends at once with its code.
    platform->PostQuit(3);
    EXPECT_EQ(platform->Run(), 3);
}

TEST_F(MainWindowTest, TimersSendTimerMessagesUntilKilled) {
    platform->SetTimer(1, 10);
    ASSERT_TRUE(QTest::qWaitFor([] { return MessagesOf(WM_TIMER).size() >= 2; }));
    EXPECT_EQ(MessagesOf(WM_TIMER)[0].wParam, 1u);
    platform->KillTimer(1);
    QApplication::processEvents();
    size_t count = MessagesOf(WM_TIMER).size();
    QTest::qWait(60);
    EXPECT_EQ(MessagesOf(WM_TIMER).size(), count);
}

TEST_F(MainWindowTest, DrawTextPaintsCellsInTheColoursGivenAndTheCaretInvertsThem) {
    const int cw = platform->FontCellWidth(), ch = platform->FontCellHeight();
    ASSERT_GT(cw, 3);
    ASSERT_GT(ch, 6);
    const Color red = 0x0000FF, blue = 0xFF0000; // 0x00BBGGRR
    platform->BeginDraw();
    platform->DrawText(cw * 2, ch * 3, "WWW", red, blue);
    platform->EndDraw();
    const QImage &image = static_cast<TextView *>(View())->Image();
    EXPECT_EQ(image.pixelColor(cw * 2, ch * 3), QColor(0, 0, 255)) << "background of the cell";
    EXPECT_EQ(image.pixelColor(cw * 5 + 1, ch * 3 + 1), QColor(255, 255, 255))
        << "nothing past the text";
    int redPixels = 0;
    for (int x = cw * 2; x < cw * 5; ++x)
        for (int y = ch * 3; y < ch * 4; ++y)
            if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).blue() < 100)
                ++redPixels;
    EXPECT_GT(redPixels, 10) << "the letters in the text colour";

    auto *view = static_cast<TextView *>(View());
    platform->CreateCaret(2, ch);
    platform->SetCaretPos(cw * 2, ch * 3);
    EXPECT_FALSE(view->CaretVisible());
    platform->ShowCaret();
    platform->ShowCaret();
    platform->HideCaret();
    EXPECT_TRUE(view->CaretVisible());
    EXPECT_EQ(view->CaretRect(), QRect(cw * 2, ch * 3, 2, ch));
    QImage shown = View()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(cw * 2, ch * 3 + 1), QColor(255, 255, 0)) << "inverted blue";
    platform->HideCaret();
    EXPECT_FALSE(view->CaretVisible());
    platform->ShowCaret();
    platform->DestroyCaret();
    EXPECT_FALSE(view->CaretVisible());
}

TEST_F(MainWindowTest, StatusLineHasTheSixFieldsOfItsTemplateLeftToRight) {
    const DialogTemplate *t = FindDialogTemplate(IDD_STATUS_LINE);
    ASSERT_NE(t, nullptr);
    int lastRight = -1;
    for (const ControlTemplate &c : t->controls) {
        QLabel *label = platform->StatusLabel(c.id);
        ASSERT_NE(label, nullptr) << c.id;
        EXPECT_TRUE(label->isVisible()) << c.id;
        EXPECT_GT(label->x(), lastRight) << c.id << " overlaps the field before it";
        lastRight = label->x() + label->width() - 1;
        if (c.kind == ControlKind::Icon) {
            EXPECT_FALSE(label->pixmap().isNull()) << "COL9";
        } else {
            EXPECT_EQ(label->frameShadow(), QFrame::Sunken) << c.id;
        }
    }
    // The bar lies over the bottom of the client area, as wide as the text, with the
    // horizontal scroll bar just above it.
    QWidget *bar = platform->StatusLabel(STATUS_MESSAGE)->parentWidget();
    EXPECT_EQ(bar->geometry().bottom(), bar->parentWidget()->height() - 1);
    EXPECT_LT(bar->geometry().top(), View()->geometry().bottom());
    EXPECT_EQ(bar->width(), View()->width());
    EXPECT_EQ(platform->HScrollBar()->geometry().bottom() + 1, bar->geometry().top());

    platform->SetStatusField(STATUS_OVR, " OVR");
    platform->SetStatusField(STATUS_ROW, "1234");
    EXPECT_EQ(platform->StatusField(STATUS_OVR), " OVR");
    EXPECT_EQ(platform->StatusLabel(STATUS_ROW)->text().toStdString(), "1234");
    EXPECT_EQ(platform->StatusField(STATUS_COLUMN), "");
}

// A long operation sets the fields without returning to the event loop: each new text is on
// the screen at once, and no key typed meanwhile reaches the editor before the work is done.
TEST_F(MainWindowTest, AStatusFieldIsPaintedAtOnceWithoutPassingInput) {
    PaintedTexts row(platform->StatusLabel(STATUS_ROW));
    PaintedTexts message(platform->StatusLabel(STATUS_MESSAGE));
    QCoreApplication::postEvent(
        View(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    SentMessages().clear();
    platform->SetStatusField(STATUS_MESSAGE, "Renumbering file...");
    for (const char *text : {"5000", "10000", "15000"})
        platform->SetStatusField(STATUS_ROW, text);
    EXPECT_EQ(row.texts, (std::vector<std::string>{"5000", "10000", "15000"}));
    EXPECT_EQ(message.texts, (std::vector<std::string>{"Renumbering file..."}));
    EXPECT_TRUE(SentMessages().empty()) << "an input event was let through";
    // A text set again unchanged is not painted again.
    platform->SetStatusField(STATUS_ROW, "15000");
    EXPECT_EQ(row.texts.size(), 3u);
    QApplication::processEvents();
    EXPECT_EQ(MessagesOf(WM_CHAR).size(), 1u) << "the key typed meanwhile comes after the work";
}

TEST_F(MainWindowTest, CursorKindsAreKeptAndTheWaitCursorCoversTheApplication) {
    EXPECT_EQ(platform->SetCursor(CursorKind::Wait), CursorKind::IBeam);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(platform->SetCursor(CursorKind::Arrow), CursorKind::Wait);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
    platform->SetCursor(CursorKind::IBeam);
    EXPECT_EQ(View()->cursor().shape(), Qt::IBeamCursor);
}

} // namespace
} // namespace vantor
