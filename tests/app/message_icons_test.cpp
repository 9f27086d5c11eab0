// The icon of a message: an end reached or a success carries the information icon, a
// warning or an error keeps the warning icon.
#include "nc/nc_utilities.h"
#include "resources/nc_dialog_ids.h"
#include "resources/resources.h"
#include "tests/search/search_flows.h"
#include "tests/support/editor_fixture.h"

#include <functional>
#include <string>

namespace vantor {
namespace {

struct IconCase {
    const char *what;
    std::string content;
    std::function<void(EditorSession &)> run;
    std::string text; // the box whose icon is checked
    unsigned icon;
};

TEST(MessageIcons, EndsInformWarningsWarn) {
    const IconCase cases[] = {
        {"Find to the end", "X1\nX1\n", [](EditorSession &ed) { FindAll(ed, "X1", 2); },
         "Search Complete", MB_ICONINFORMATION},
        {"Find of an absent text", "X1\n", [](EditorSession &ed) { FindAll(ed, "Y7", 0); },
         "Y7 not found.", MB_ICONEXCLAMATION},
        {"Replace All", "X1\nX1\n",
         [](EditorSession &ed) {
             ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
             ReplaceAll(ed, "X1", "X2");
         },
         "Find and Replace Complete\n\n2 replacements were made.", MB_ICONINFORMATION},
        {"Renumber", "N5 G01 X1\nN7 G01 X2\n",
         [](EditorSession &ed) {
             ed.ui.ExpectDialog(IDD_RENUMBER, [](HeadlessDialog &d) { d.Click(IDOK); });
             ed.ui.ExpectMessageBox(IDOK, "Renumber Complete.");
             ed.Command(IDM_RENUM);
         },
         "Renumber Complete.", MB_ICONINFORMATION},
        {"Renumber that leaves a long row", "N5 X" + std::string(250, '1') + "\n",
         [](EditorSession &ed) {
             ed.ui.ExpectDialog(IDD_RENUMBER, [](HeadlessDialog &d) { d.Click(IDOK); });
             ed.ui.ExpectMessageBox(IDOK, "left unchanged");
             ed.ui.ExpectMessageBox(IDOK, "Renumber Complete.");
             ed.Command(IDM_RENUM);
         },
         RowsTooLongText(1), MB_ICONEXCLAMATION},
    };
    for (const IconCase &c : cases) {
        SCOPED_TRACE(c.what);
        EditorSession ed;
        OpenShown(ed, c.content);
        c.run(ed);
        int seen = 0;
        for (const ShownMessageBox &box : ed.ui.MessageBoxes())
            if (box.text == c.text) {
                ++seen;
                EXPECT_EQ(box.flags & MB_ICONMASK, c.icon);
            }
        EXPECT_EQ(seen, 1);
        ed.ExpectNoSurprises();
    }
}

} // namespace
} // namespace vantor
