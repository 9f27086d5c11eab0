// The five dialog templates: texts, tab order, default button, layout and field filters.
#include "nc/nc_grammar.h"
#include "tests/nc/nc_flows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantor {
namespace {

bool Focusable(const ControlTemplate &c) {
    return c.kind == ControlKind::Edit || c.kind == ControlKind::CheckBox ||
           c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton;
}

std::vector<int> TabOrder(const DialogTemplate &d) {
    std::vector<int> ids;
    for (const ControlTemplate &c : d.controls)
        if (Focusable(c))
            ids.push_back(c.id);
    return ids;
}

std::vector<int> Ids(const std::vector<int> &fields, const char *letters) {
    std::vector<int> ids = fields;
    for (const char *l = letters; *l; ++l)
        ids.push_back(LetterBoxId(*l));
    ids.push_back(IDOK);
    ids.push_back(IDCANCEL);
    return ids;
}

std::string TextOf(const DialogTemplate &d, int id) {
    const ControlTemplate *c = d.Find(id);
    return c ? c->text : "<missing>";
}

bool HasLabel(const DialogTemplate &d, const std::string &text) {
    return std::any_of(d.controls.begin(), d.controls.end(), [&](const ControlTemplate &c) {
        return c.kind == ControlKind::Label && c.text == text;
    });
}

struct TemplateCase {
    int id;
    const char *caption;
    std::vector<int> tabOrder;
    std::vector<std::string> labels;
};

TEST(NcDialogs, Templates) {
    const std::vector<TemplateCase> cases = {
        {IDD_RENUMBER,
         "RENUMBER",
         {IDC_RENUM_START, IDC_RENUM_INCREMENT, IDC_RENUM_DIGITS, IDC_RENUM_LIMIT,
          IDC_RENUM_NUMBER_ALL, IDOK, IDCANCEL},
         {"STARTING NUMBER:", "INCREMENT:", "NO.  of DIGITS:", "LINE NUMBER LIMIT:",
          "(enter 0 for no limit)"}},
        {IDD_SCALE,
         "SCALE DIMENSIONS",
         Ids({IDC_FACTOR, IDC_PRECISION}, "ABCDEFIJKRSUVWXYZ"),
         {"SCALE FACTOR:", "DECIMAL PRECISION:", "DIMENSIONS TO APPLY FACTOR TO:"}},
        {IDD_SHIFT,
         "SHIFT DIMENSIONS",
         Ids({IDC_FACTOR, IDC_PRECISION}, "ABCDEFIJKRSUVWXYZ"),
         {"SHIFT FACTOR:", "DECIMAL PRECISION:", "DIMENSIONS TO APPLY FACTOR TO:"}},
        {IDD_ABS2INCR,
         "ABSOLUTE TO INCREMENTAL",
         Ids({IDC_PRECISION}, "ABCDEFIJKSUVWXYZ"),
         {"DECIMAL PRECISION:", "DIMENSIONS TO CHANGE FROM ABSOLUTE TO INCREMENTAL:"}},
        {IDD_INCR2ABS,
         "INCREMENTAL TO ABSOLUTE",
         Ids({IDC_PRECISION}, "ABCDEFIJKSUVWXYZ"),
         {"DECIMAL PRECISION:", "DIMENSIONS TO CHANGE FROM INCREMENTAL TO ABSOLUTE:"}},
    };
    for (const TemplateCase &c : cases) {
        SCOPED_TRACE(c.caption);
        const DialogTemplate *d = FindDialogTemplate(c.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, c.caption);
        EXPECT_EQ(TabOrder(*d), c.tabOrder);
        for (const std::string &label : c.labels)
            EXPECT_TRUE(HasLabel(*d, label)) << label;
        ASSERT_NE(d->Find(IDOK), nullptr);
        EXPECT_EQ(d->Find(IDOK)->kind, ControlKind::DefaultButton);
        EXPECT_EQ(TextOf(*d, IDOK), "OK");
        EXPECT_EQ(TextOf(*d, IDCANCEL), "Cancel");
        for (const ControlTemplate &box : d->controls)
            if (box.kind == ControlKind::CheckBox && c.id != IDD_RENUMBER) {
                // The letter is the box's mnemonic.
                ASSERT_EQ(box.text.size(), 2u) << box.text;
                EXPECT_EQ(box.text[0], '&');
                EXPECT_EQ(box.id, LetterBoxId(box.text[1])) << box.text;
            }
    }
    EXPECT_EQ(TextOf(*FindDialogTemplate(IDD_RENUMBER), IDC_RENUM_NUMBER_ALL),
              "Number Blocks Not Currently Numbered");
}

// Tab follows the template; it must also be the order a user reads the dialog in: fields
// top to bottom, then the letter boxes left to right, row by row.
TEST(NcDialogs, TabOrderIsVisualOrder) {
    for (int id : {IDD_RENUMBER, IDD_SCALE, IDD_SHIFT, IDD_ABS2INCR, IDD_INCR2ABS}) {
        SCOPED_TRACE(id);
        const DialogTemplate &d = *FindDialogTemplate(id);
        const ControlTemplate *previous = nullptr;
        for (const ControlTemplate &c : d.controls) {
            if (c.kind != ControlKind::Edit && c.kind != ControlKind::CheckBox)
                continue;
            if (previous && previous->kind == c.kind) {
                EXPECT_TRUE(c.y > previous->y || (c.y == previous->y && c.x > previous->x))
                    << c.id << " comes after " << previous->id;
            }
            previous = &c;
        }
    }
}

TEST(NcDialogs, ControlsFitAndDoNotOverlap) {
    for (int id : {IDD_RENUMBER, IDD_SCALE, IDD_SHIFT, IDD_ABS2INCR, IDD_INCR2ABS}) {
        SCOPED_TRACE(id);
        const DialogTemplate &d = *FindDialogTemplate(id);
        for (size_t i = 0; i < d.controls.size(); ++i) {
            const ControlTemplate &a = d.controls[i];
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.width, d.width) << a.text;
            EXPECT_LE(a.y + a.height, d.height) << a.text;
            for (size_t j = i + 1; j < d.controls.size(); ++j) {
                const ControlTemplate &b = d.controls[j];
                bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                             a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << "\"" << a.text << "\" overlaps \"" << b.text << "\"";
            }
        }
    }
}

TEST(NcDialogs, FieldFiltersAsTyped) {
    EditorSession ed;
    ed.Open("N1\n");
    ed.ui.ExpectDialog(IDD_RENUMBER, [](HeadlessDialog &d) {
        Fill(d, IDC_RENUM_START, "12345678901");
        EXPECT_EQ(d.GetText(IDC_RENUM_START), "123456789");
        Fill(d, IDC_RENUM_INCREMENT, "1234567");
        EXPECT_EQ(d.GetText(IDC_RENUM_INCREMENT), "12345");
        Fill(d, IDC_RENUM_DIGITS, "x56");
        EXPECT_EQ(d.GetText(IDC_RENUM_DIGITS), "5");
        Fill(d, IDC_RENUM_LIMIT, "-9.5");
        EXPECT_EQ(d.GetText(IDC_RENUM_LIMIT), "95");
        d.Click(IDCANCEL);
    });
    ed.Command(IDM_RENUM);
    ed.ui.ExpectDialog(IDD_SHIFT, [](HeadlessDialog &d) {
        EXPECT_EQ(d.GetText(IDC_FACTOR), "");
        EXPECT_EQ(d.GetText(IDC_PRECISION), ""); // no precision chosen
        EXPECT_EQ(d.Focus(), IDC_FACTOR);
        Fill(d, IDC_FACTOR, "1.5e-3x 7,2");
        EXPECT_EQ(d.GetText(IDC_FACTOR), "1.5-372");
        Fill(d, IDC_PRECISION, "a37");
        EXPECT_EQ(d.GetText(IDC_PRECISION), "3");
        d.Click(IDCANCEL);
    });
    ed.Command(IDM_SHIFT);
    ed.ui.ExpectDialog(IDD_ABS2INCR, [](HeadlessDialog &d) {
        EXPECT_EQ(d.GetText(IDC_PRECISION), "");
        EXPECT_EQ(d.Focus(), IDC_PRECISION);
        for (const char *l = kConversionLetters; *l; ++l)
            EXPECT_FALSE(d.GetCheck(LetterBoxId(*l))) << *l;
        EXPECT_EQ(d.Template().Find(LetterBoxId('R')), nullptr);
        d.PressEscape();
    });
    ed.Command(IDM_ABS2INCR);
    ed.ExpectNoSurprises();
}

TEST(NcDialogs, EnterRunsTheCommand) {
    EditorSession ed;
    ed.Open("X1\n");
    ed.ui.ExpectDialog(IDD_INCR2ABS, [](HeadlessDialog &d) {
        d.Tick(LetterBoxId('X'));
        d.PressEnter();
    });
    ed.ui.ExpectMessageBox(IDOK, "1 row was changed.");
    ed.Command(IDM_INCR2ABS);
    EXPECT_EQ(ed.StoreRow(0), "G90 X1");
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor
