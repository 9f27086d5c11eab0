// Modal interaction on the offscreen desktop: message boxes, file dialogs, dialogs built from
// templates with their input filters, the About box, and the help viewer.
#include "tests/qt/qt_test_support.h"

#include "platform/qt/qt_dialogs.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace vantor {
namespace {

using DialogsTest = QtPlatformTest;

void Touch(const QString &path, const std::string &content = "G01 X1\n") {
    std::ofstream(path.toStdString()) << content;
}

// ---- message boxes -----------------------------------------------------------------------

struct BoxCase {
    unsigned flags;
    Qt::Key key;
    int answer;
    std::vector<std::string> buttons;
};

TEST_F(DialogsTest, MessageBoxOffersMnemonicButtonsAndEscBacksOut) {
    const BoxCase cases[] = {
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_N, IDNO, {"&Yes", "&No"}},
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_Escape, IDNO, {"&Yes", "&No"}},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, Qt::Key_Y, IDYES, {"&Yes", "&No", "&Cancel"}},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, Qt::Key_Escape, IDCANCEL, {"&Yes", "&No", "&Cancel"}},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, Qt::Key_Return, IDYES, {"&Yes", "&No", "&Cancel"}},
        // The NUL question: Enter opens the file as it is.
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
         Qt::Key_Return,
         IDNO,
         {"&Yes", "&No", "&Cancel"}},
        {MB_OKCANCEL, Qt::Key_C, IDCANCEL, {"&OK", "&Cancel"}},
        {MB_OK | MB_ICONSTOP, Qt::Key_Return, IDOK, {"&OK"}},
        {MB_OK | MB_ICONINFORMATION, Qt::Key_Escape, IDOK, {"&OK"}},
    };
    for (const BoxCase &c : cases) {
        std::vector<std::string> buttons;
        std::string text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        auto ran = WhenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text().toStdString();
            caption = box->windowTitle().toStdString();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttons.push_back(b->text().toStdString());
            QTest::keyClick(box, c.key);
        });
        int answer = platform->MessageBox("Save current changes? part.nc", "VidoVizi", c.flags);
        ASSERT_TRUE(*ran);
        EXPECT_EQ(answer, c.answer) << c.flags << " key " << c.key;
        std::sort(buttons.begin(), buttons.end());
        std::vector<std::string> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(text, "Save current changes? part.nc");
        EXPECT_EQ(caption, "VidoVizi");
        if ((c.flags & MB_ICONMASK) == MB_ICONQUESTION) {
            EXPECT_EQ(icon, QMessageBox::Question);
        }
        if ((c.flags & MB_ICONMASK) == MB_ICONSTOP) {
            EXPECT_EQ(icon, QMessageBox::Critical);
        }
    }
}

// A box that comes up because the process has no file descriptor left (a work file could not
// be opened) still draws its text, which needs its font's files, and answers Enter.
TEST_F(DialogsTest, ABoxWithNoFileLeftShowsItsTextAndAnswersEnter) {
    // A face no box has drawn with yet: its file is opened when the box first draws.
    const QFont before = QApplication::font();
    QFont unused("URW Bookman");
    unused.setItalic(true);
    unused.setPointSize(before.pointSize() + 3);
    QApplication::setFont(unused);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    int inked = 0;
    bool roomWhileUp = false;
    auto ran = WhenModal<QMessageBox>([&](QMessageBox *box) {
        // The files the box may need are free while it is up.
        int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        roomWhileUp = probe >= 0;
        if (probe >= 0)
            ::close(probe);
        QLabel *label = box->findChild<QLabel *>("qt_msgbox_label");
        if (label) {
            QImage drawn = label->grab().toImage();
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    inked += qGray(drawn.pixel(x, y)) < 128;
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    int answer = platform->MessageBox("The work file W could not be written: Too many open files.",
                                      "System Error", MB_OK | MB_ICONSTOP);
    for (int fd : taken)
        ::close(fd);
    QApplication::setFont(before);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(roomWhileUp) << "no file was free while the box was up";
    EXPECT_GT(inked, 0) << "the box drew no text";
    int after = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(after, 0);
    if (after >= 0)
        ::close(after);
}

// ---- file dialogs ------------------------------------------------------------------------

FileDialogRequest OpenRequest(const QString &dir) {
    FileDialogRequest r;
    r.caption = "Open file ";
    r.filters = {{"NC Files   *.NC", "*.NC"},        {"NCI Files  *.NCI", "*.NCI"},
                 {"Document Files  *.DOC", "*.DOC"}, {"IGES Files *.IGS", "*.IGS"},
                 {"Post Files *.PST", "*.PST"},      {"All Files  *.*", "*.*"}};
    r.startDir = dir.toStdString();
    return r;
}

// The names the dialog lists as choosable in its current directory.
std::vector<std::string> ListedFiles(QFileDialog *dialog) {
    auto *view = dialog->findChild<QListView *>("listView");
    std::vector<std::string> names;
    if (!view)
        return names;
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }));
    QTest::qWait(100);
    const QModelIndex root = view->rootIndex();
    for (int i = 0; i < view->model()->rowCount(root); ++i) {
        QModelIndex index = view->model()->index(i, 0, root);
        if (view->model()->flags(index) & Qt::ItemIsEnabled)
            names.push_back(index.data().toString().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DialogsTest, OpenDialogShowsTheFiltersAsWordedMatchesAnyCaseAndConfirmsCreating) {
    QTemporaryDir dir;
    for (const char *name : {"part.nc", "OTHER.NC", "notes.txt", "prog.xyz"})
        Touch(dir.filePath(name));
    FileDialogRequest request = OpenRequest(dir.path());
    request.customDisplay = "Custom *.xyz";
    request.customPattern = "*.xyz";
    request.filterIndex = 1;
    request.defaultExtension = "nc";

    std::vector<std::string> filterTexts, listed, listedCustom;
    std::string caption, question;
    int selectedFilter = -1;
    auto confirmed = std::make_shared<bool>(false);
    auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
        caption = dialog->windowTitle().toStdString();
        auto *combo = dialog->findChild<QComboBox *>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            filterTexts.push_back(combo->itemText(i).toStdString());
        selectedFilter = combo->currentIndex();
        listed = ListedFiles(dialog);
        // A new name: the editor creates the file once the user says so.
        confirmed = WhenModal<QMessageBox>([&](QMessageBox *box) {
            question = box->text().toStdString();
            QTest::keyClick(box, Qt::Key_Y);
        });
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText("fresh");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    FileDialogResult result = platform->RunFileDialog(request);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(caption, "Open file ");
    const std::vector<std::string> expectedFilters = {
        "Custom *.xyz",     "NC Files   *.NC",  "NCI Files  *.NCI", "Document Files  *.DOC",
        "IGES Files *.IGS", "Post Files *.PST", "All Files  *.*"};
    EXPECT_EQ(filterTexts, expectedFilters);
    EXPECT_EQ(selectedFilter, 1) << "NC Files, after the custom entry";
    EXPECT_EQ(listed, (std::vector<std::string>{"OTHER.NC", "part.nc"}));
    EXPECT_TRUE(*confirmed);
    EXPECT_NE(question.find("fresh.nc"), std::string::npos) << question;
    EXPECT_NE(question.find("does not exist"), std::string::npos) << question;
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, dir.filePath("fresh.nc").toStdString());
    EXPECT_EQ(result.title, "fresh.nc");
}

TEST_F(DialogsTest, OpenDialogPreselectsTheCustomFilterAndAnExistingFileNeedsNoQuestion) {
    QTemporaryDir dir;
    for (const char *name : {"part.nc", "prog.XYZ", "other.xyz"})
        Touch(dir.filePath(name));
    FileDialogRequest request = OpenRequest(dir.path());
    request.customDisplay = "Custom *.xyz";
    request.customPattern = "*.xyz";
    request.filterIndex = 0;
    std::vector<std::string> listed;
    auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
        listed = ListedFiles(dialog);
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        edit->setText("prog.XYZ");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    FileDialogResult result = platform->RunFileDialog(request);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(listed, (std::vector<std::string>{"other.xyz", "prog.XYZ"}));
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.title, "prog.XYZ");
}

TEST_F(DialogsTest, DecliningToCreateKeepsTheDialogAndCancelChoosesNothing) {
    QTemporaryDir dir;
    FileDialogRequest request = OpenRequest(dir.path());
    bool stillOpen = false;
    auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
        auto declined =
            WhenModal<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_N); });
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        edit->setText("missing.nc");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([declined] { return *declined; }));
        QTest::qWait(50);
        stillOpen = dialog->isVisible();
        dialog->reject();
    });
    FileDialogResult result = platform->RunFileDialog(request);
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.path, "");
}

TEST_F(DialogsTest, SaveDialogAsksBeforeOverwritingAndAddsTheDefaultExtension) {
    QTemporaryDir dir;
    Touch(dir.filePath("old.nc"));
    FileDialogRequest request = OpenRequest(dir.path());
    request.save = true;
    request.caption = "Save As ";
    request.defaultExtension = "nc";
    std::string question;
    auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            question = box->text().toStdString();
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::YesRole)
                    b->click();
        });
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        edit->setText("old");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    FileDialogResult result = platform->RunFileDialog(request);
    ASSERT_TRUE(*ran);
    EXPECT_NE(question.find("old.nc"), std::string::npos) << question;
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, dir.filePath("old.nc").toStdString());
}

// Save As starts with the file's name; a typed name without an extension gets the chosen
// filter's, and choosing another filter gives the name that filter's extension.
TEST_F(DialogsTest, SaveAsStartsWithTheNameAndANameGetsTheChosenFiltersExtension) {
    QTemporaryDir dir;
    for (const char *name : {"a.nc", "b.NGC", "c.tap", "d.h", "notes.txt"})
        Touch(dir.filePath(name));
    struct Case {
        int filter; // chosen in the list
        const char *typed, *chosen;
    } cases[] = {{-1, nullptr, "o78244.nc"},
                 {1, "o78244_rev2", "o78244_rev2.nc"},
                 {2, "o78244_rev2", "o78244_rev2.tap"},
                 {2, nullptr, "o78244.tap"},
                 {3, "O5000", "O5000"}};
    for (const Case &c : cases) {
        FileDialogRequest request = OpenRequest(dir.path());
        request.save = true;
        request.caption = "Save As ";
        request.filters = {{"All NC programs", "*.nc *.ngc *.tap *.h"},
                           {"NC Files   *.NC", "*.NC"},
                           {"TAP Files  *.TAP", "*.TAP"},
                           {"All Files  *.*", "*.*"}};
        request.filterExtensions = {"nc", "nc", "tap", ""};
        request.fileName = "o78244.nc";
        request.filterIndex = 1;
        std::string startName, afterFilter;
        std::vector<std::string> listed, filterTexts;
        auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
            auto *combo = dialog->findChild<QComboBox *>("fileTypeCombo");
            ASSERT_TRUE(edit && combo);
            startName = edit->text().toStdString();
            for (int i = 0; i < combo->count(); ++i)
                filterTexts.push_back(combo->itemText(i).toStdString());
            listed = ListedFiles(dialog);
            if (c.filter >= 0) {
                combo->setCurrentIndex(c.filter);
                emit combo->activated(c.filter);
            }
            afterFilter = edit->text().toStdString();
            if (c.typed)
                edit->setText(c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject(); // no name was taken
        });
        FileDialogResult result = platform->RunFileDialog(request);
        ASSERT_TRUE(*ran) << c.chosen;
        EXPECT_EQ(startName, "o78244.nc");
        ASSERT_FALSE(filterTexts.empty());
        EXPECT_EQ(filterTexts[0], "All NC programs");
        EXPECT_EQ(listed, (std::vector<std::string>{"a.nc", "b.NGC", "c.tap", "d.h"}));
        if (!c.typed) {
            EXPECT_EQ(afterFilter, c.chosen) << "the name follows the filter";
        }
        EXPECT_TRUE(result.chosen) << c.chosen;
        EXPECT_EQ(result.path, dir.filePath(c.chosen).toStdString());
    }
}

// The default extension goes only to a typed name that does not exist as typed: programs
// of many controls have no extension (O1234) and open as they are, after a file with an
// unusual extension made the extension the default.
TEST_F(DialogsTest, TheDefaultExtensionGoesOnlyToANameThatDoesNotExistAsTyped) {
    QTemporaryDir dir;
    Touch(dir.filePath("O1234"));
    struct Case {
        const char *typed, *chosen;
        bool asked;
    } cases[] = {{"O1234", "O1234", false}, {"O5678", "O5678.tap", true}};
    for (const Case &c : cases) {
        FileDialogRequest request = OpenRequest(dir.path());
        request.customDisplay = "Custom *.tap";
        request.customPattern = "*.tap";
        request.filterIndex = 0;
        request.defaultExtension = "tap";
        std::string question;
        // Answers a question if one comes; stops with this case.
        QTimer boxWatch;
        boxWatch.setInterval(20);
        QObject::connect(&boxWatch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            question = box->text().toStdString();
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::YesRole)
                    b->click();
        });
        boxWatch.start();
        auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
            edit->setText(c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        FileDialogResult result = platform->RunFileDialog(request);
        ASSERT_TRUE(*ran);
        EXPECT_TRUE(result.chosen) << c.typed;
        EXPECT_EQ(result.path, dir.filePath(c.chosen).toStdString());
        if (c.asked)
            EXPECT_EQ(question,
                      std::string(c.chosen) + " does not exist.\nDo you want to create it?");
        else
            EXPECT_EQ(question, "") << "an existing file is not offered for creation";
        QApplication::processEvents();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("O1234.tap")));
}

TEST(FilterPattern, LettersMatchEitherCaseAndAllFilesMatchNamesWithoutADot) {
    EXPECT_EQ(CaseInsensitivePattern("*.NC").toStdString(), "*.[Nn][Cc]");
    EXPECT_EQ(CaseInsensitivePattern("*.x1").toStdString(), "*.[Xx]1");
    EXPECT_EQ(CaseInsensitivePattern("*.*").toStdString(), "*");
}

// ---- dialogs from templates --------------------------------------------------------------

DialogTemplate TestTemplate() {
    using K = ControlKind;
    return {
        9000,
        "Test",
        "Test Dialog",
        200,
        120,
        {{K::Label, -1, "&Count:", 8, 8, 40, 10},
         {K::Edit, 101, "", 50, 6, 40, 12, "@LIMIT(3)@INCLUDE(0123456789)@3D5"},
         {K::Label, -1, "Digit:", 8, 24, 40, 10},
         {K::Edit, 102, "", 50, 22, 40, 12, "@RNG(0,9)@BEEP@MBOX(Enter a digit from 0 to 9:Digit)"},
         {K::CheckBox, 103, "&Whole file", 8, 40, 80, 10},
         {K::GroupBox, -1, "Direction", 100, 36, 90, 44},
         {K::RadioButton, 104, "&Up", 106, 48, 60, 10},
         {K::RadioButton, 105, "&Down", 106, 62, 60, 10},
         {K::DefaultButton, IDOK, "OK", 40, 96, 50, 14},
         {K::Button, IDCANCEL, "Cancel", 110, 96, 50, 14}}};
}

struct Outcome {
    std::vector<int> commands;
    std::string count, digit;
    bool whole = false, up = false, down = false;
    int focusOnInit = 0;
    bool endOnInit = false;
};

LRESULT TestProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    auto *out = static_cast<Outcome *>(view.userData);
    if (message == WM_INITDIALOG) {
        view.SetCheck(104, true);
        if (out->focusOnInit)
            view.SetFocus(out->focusOnInit);
        if (out->endOnInit)
            view.End(77);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    int id = LowWord(wParam);
    out->commands.push_back(id);
    if (id == IDOK || id == IDCANCEL) {
        out->count = view.GetText(101);
        out->digit = view.GetText(102);
        out->whole = view.GetCheck(103);
        out->up = view.GetCheck(104);
        out->down = view.GetCheck(105);
        view.End(id);
    }
    return 1;
}

// The focused control of the active dialog.
QWidget *Focused() {
    QWidget *window = QApplication::activeModalWidget();
    return window ? window->focusWidget() : nullptr;
}

std::string FocusName() {
    QWidget *w = Focused();
    return w ? w->objectName().toStdString() : "";
}

TEST_F(DialogsTest, TemplateDialogWorksFromTheKeyboardAndFiltersItsFields) {
    const DialogTemplate t = TestTemplate();
    Outcome out;
    std::vector<std::string> focusChain, startFocus, boxText;
    std::string refusedDigit, afterBox;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Test Dialog");
        startFocus.push_back(FocusName());
        QWidget *w = Focused();
        for (int i = 0; i < 7 && w; ++i) {
            focusChain.push_back(w->objectName().toStdString());
            w = w->nextInFocusChain();
            while (w && !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
        }
        QTest::keyClicks(Focused(), "12a345");
        QTest::keyClick(Focused(), Qt::Key_Tab);
        startFocus.push_back(FocusName());
        QTest::keyClicks(Focused(), "5");
        auto boxShown = WhenModal<QMessageBox>([&](QMessageBox *box) {
            boxText.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClicks(Focused(), "7");
        EXPECT_TRUE(QTest::qWaitFor([boxShown] { return *boxShown; }));
        refusedDigit = qobject_cast<QLineEdit *>(dialog->findChild<QWidget *>("control102"))
                           ->text()
                           .toStdString();
        QTest::qWait(20);
        afterBox = FocusName();
        // The other radio button of the group box takes the mark from the first.
        dialog->findChild<QRadioButton *>("control105")->click();
        // The label's mnemonic goes to its field; Enter presses the default button.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
        startFocus.push_back(FocusName());
        QTest::keyClick(Focused(), Qt::Key_Return);
    });
    int code = platform->RunDialog(t, TestProc, &out);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(startFocus, (std::vector<std::string>{"control101", "control102", "control101"}));
    ASSERT_GE(focusChain.size(), 4u);
    EXPECT_EQ(focusChain[0], "control101");
    EXPECT_EQ(focusChain[1], "control102");
    EXPECT_EQ(focusChain[2], "control103");
    EXPECT_EQ(focusChain[3], "control104");
    EXPECT_EQ(out.count, "123") << "three digits at most, no letters";
    EXPECT_EQ(refusedDigit, "5");
    EXPECT_EQ(out.digit, "5");
    EXPECT_EQ(boxText, (std::vector<std::string>{"Digit: Enter a digit from 0 to 9"}));
    EXPECT_EQ(afterBox, "control102") << "the field keeps the focus after the message";
    EXPECT_FALSE(out.up);
    EXPECT_TRUE(out.down);
    EXPECT_FALSE(out.whole);
    EXPECT_EQ(out.commands, (std::vector<int>{105, IDOK}));
}

TEST_F(DialogsTest, EscapeIsCancelAndTheProcedureChoosesTheFirstFocus) {
    const DialogTemplate t = TestTemplate();
    Outcome out;
    out.focusOnInit = 103;
    std::string focus;
    bool checkedBySpace = false;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        focus = FocusName();
        QTest::keyClick(Focused(), Qt::Key_Space);
        checkedBySpace = dialog->findChild<QCheckBox *>("control103")->isChecked();
        QTest::keyClick(Focused(), Qt::Key_Escape);
    });
    int code = platform->RunDialog(t, TestProc, &out);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(focus, "control103");
    EXPECT_TRUE(checkedBySpace);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(out.commands, (std::vector<int>{103, IDCANCEL}));
    EXPECT_TRUE(out.whole);
    EXPECT_TRUE(out.up) << "set by the procedure at start";
}

TEST_F(DialogsTest, DialogEndedWhileStartingIsNeverShown) {
    const DialogTemplate t = TestTemplate();
    Outcome out;
    out.endOnInit = true;
    EXPECT_EQ(platform->RunDialog(t, TestProc, &out), 77);
}

LRESULT AboutProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LowWord(wParam) == IDOK)
        view.End(IDOK);
    return message == WM_INITDIALOG ? 1 : 0;
}

TEST_F(DialogsTest, AboutBoxShowsVersionIconAndTextsInsideTheDialog) {
    const DialogTemplate *about = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(about, nullptr);
    std::vector<std::string> texts;
    bool icon = false, defaultOk = false, inside = true;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                icon = true;
            else
                texts.push_back(label->text().toStdString());
            inside = inside && dialog->rect().contains(label->geometry());
        }
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            defaultOk = defaultOk || (b->text() == "OK" && b->isDefault());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    int code = platform->RunDialog(*about, AboutProc, nullptr);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(code, IDOK);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ver 2.14"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Vantor NC Editor"), texts.end());
    EXPECT_TRUE(icon);
    EXPECT_TRUE(defaultOk);
    EXPECT_TRUE(inside) << "every text lies within the dialog";
}

// ---- help --------------------------------------------------------------------------------

TEST_F(DialogsTest, HelpOpensTheShippedDocumentAtContentsSectionAndHelpOnHelp) {
    const std::string missing = "/nonexistent-home/vantor.hlp";
    platform->OpenHelp(missing, HelpTopic::Section, 54);
    ASSERT_NE(platform->HelpWindow(), nullptr);
    EXPECT_TRUE(platform->HelpWindow()->isVisible());
    auto *browser = platform->HelpWindow()->findChild<QTextBrowser *>("helpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().fragment().toStdString(), "context-54");
    EXPECT_TRUE(browser->toPlainText().contains("Technical Support"));
    QTest::qWait(20);
    // The section is scrolled into view: its heading is in the visible part.
    QTextCursor found = browser->document()->find("Before you report");
    ASSERT_FALSE(found.isNull());
    EXPECT_TRUE(browser->viewport()->rect().intersects(browser->cursorRect(found)));

    platform->OpenHelp(missing, HelpTopic::HelpOnHelp, 0);
    EXPECT_EQ(browser->source().fileName().toStdString(), "help-on-help.html");
    EXPECT_TRUE(browser->toPlainText().contains("How to use help"));

    // The viewer's own buttons: Contents goes to the document's contents, Back returns.
    QPushButton *contents = nullptr;
    QPushButton *back = nullptr;
    for (QPushButton *b : platform->HelpWindow()->findChildren<QPushButton *>()) {
        if (b->text() == "&Contents")
            contents = b;
        if (b->text() == "&Back")
            back = b;
    }
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(back, nullptr);
    contents->click();
    EXPECT_EQ(browser->source().fileName().toStdString(), "vantor-help.html");
    EXPECT_EQ(browser->source().fragment().toStdString(), "contents");
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(browser->source().fileName().toStdString(), "help-on-help.html");

    platform->OpenHelp(missing, HelpTopic::Contents, 0);
    EXPECT_EQ(browser->source().fileName().toStdString(), "vantor-help.html");
    EXPECT_EQ(browser->source().fragment().toStdString(), "contents");
    EXPECT_TRUE(browser->toPlainText().contains("Contents"));
}

TEST(HelpDocument, AHelpPageOfTheUserIsShownAndAForeignHelpFileIsNot) {
    QTemporaryDir dir;
    const QString page = dir.filePath("vantor.hlp");
    Touch(page, "<!DOCTYPE html><html><body><a name=\"contents\"></a>Shop notes</body></html>");
    EXPECT_EQ(HelpDocumentFor(page.toStdString()).toStdString(),
              QUrl::fromLocalFile(page).toString().toStdString());
    Touch(page, std::string("?_\x03\x00binary help", 15));
    EXPECT_EQ(HelpDocumentFor(page.toStdString()).toStdString(), "qrc:/help/vantor-help.html");
    EXPECT_EQ(HelpDocumentFor("").toStdString(), "qrc:/help/vantor-help.html");
}

} // namespace
} // namespace vantor
