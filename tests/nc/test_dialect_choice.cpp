// The dialect of the open file: found when it is opened, shown on the status line and in the
// View menu, changed there, kept per file while the editor runs, and used by the utilities.
#include "tests/nc/nc_flows.h"
#include "view/view.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

constexpr int kDialectItems[] = {IDM_DIALECT_FANUC, IDM_DIALECT_LINUXCNC, IDM_DIALECT_GRBL,
                                 IDM_DIALECT_SIEMENS, IDM_DIALECT_HEIDENHAIN};

// The status line's dialect and the one View menu item ticked ("" and 0 when none is).
std::pair<std::string, int> Shown(EditorSession &ed) {
    int ticked = 0;
    for (int id : kDialectItems)
        if (ed.ui.IsMenuItemChecked(id)) {
            EXPECT_EQ(ticked, 0) << "two items ticked";
            ticked = id;
        }
    return {ed.ui.StatusField(STATUS_DIALECT), ticked};
}

void OpenByMenu(EditorSession &ed, const std::string &path) {
    ed.ui.ExpectFileDialog(path);
    ed.Command(IDM_OPEN);
    ASSERT_EQ(Store.CurrentFile, path);
}

TEST(DialectChoice, FoundAtOpenShownChangedAndKeptPerFile) {
    EditorSession ed;
    const std::string first = ed.Open("o100 sub\nG0 x1.0\no100 endsub\n", "first.ngc");
    const std::string second = ed.WriteFile("second.mpf", "N10 G1 X=10\n");
    const std::string third = ed.WriteFile("third.h", "0 BEGIN PGM THIRD MM\n1 L X+10 FMAX\n");
    EXPECT_EQ(Shown(ed), std::make_pair(std::string("linuxcnc"), int{IDM_DIALECT_LINUXCNC}));

    ed.Command(IDM_DIALECT_GRBL);
    EXPECT_EQ(View.Dialect, Dialect::Grbl);
    EXPECT_EQ(Shown(ed), std::make_pair(std::string("grbl"), int{IDM_DIALECT_GRBL}));

    OpenByMenu(ed, second);
    EXPECT_EQ(Shown(ed), std::make_pair(std::string("siemens"), int{IDM_DIALECT_SIEMENS}));
    OpenByMenu(ed, third);
    EXPECT_EQ(Shown(ed), std::make_pair(std::string("heidenhain"), int{IDM_DIALECT_HEIDENHAIN}));
    OpenByMenu(ed, first);
    EXPECT_EQ(Shown(ed), std::make_pair(std::string("grbl"), int{IDM_DIALECT_GRBL}))
        << "the choice made for the file before";
    OpenByMenu(ed, second);
    EXPECT_EQ(View.Dialect, Dialect::Siemens);

    // A save reloads the file: its dialect stays.
    ed.Command(IDM_DIALECT_FANUC);
    ed.Type("X");
    ed.Command(IDM_SAVE);
    EXPECT_EQ(Shown(ed), std::make_pair(std::string("fanuc"), int{IDM_DIALECT_FANUC}));

    ed.Command(IDM_CLOSE);
    EXPECT_EQ(Shown(ed), std::make_pair(std::string(), 0));
    ed.ExpectNoSurprises();
}

// Shift reads the rows in the chosen dialect: on fanuc a small letter is a name, on grbl an
// address; the value pass takes the view's dialect, not the one the file's text suggests.
TEST(DialectChoice, TheUtilitiesReadTheRowsInTheChosenDialect) {
    EditorSession ed;
    ed.Open("G0 x1.0 X1.0\n");
    ed.Command(IDM_DIALECT_FANUC);
    Shift(ed, "1", "", "X");
    EXPECT_EQ(TextRows(ed), std::vector<std::string>{"G0 x1.0 X2.0"});
    ed.Command(IDM_DIALECT_GRBL);
    Shift(ed, "1", "", "X");
    EXPECT_EQ(TextRows(ed), std::vector<std::string>{"G0 x2.0 X3.0"});
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor
