// The four search dialogs: their templates (texts, Tab order, default button, mnemonics, field
// limits), the texts they keep between commands, and the menu with its accelerators.
#include "tests/search/search_flows.h"

#include <gtest/gtest.h>

#include <set>

namespace vantor {
namespace {

struct ControlCase {
    ControlKind kind;
    int id;
    std::string text;
};

struct TemplateCase {
    int resourceId;
    std::string caption;
    std::vector<ControlCase> controls; // the controls that take the focus, in Tab order
    int defaultButton;
};

bool TakesFocus(ControlKind k) {
    return k == ControlKind::Edit || k == ControlKind::RadioButton || k == ControlKind::Button ||
           k == ControlKind::DefaultButton || k == ControlKind::CheckBox;
}

std::string LabelBefore(const DialogTemplate &d, int id) {
    std::string label;
    for (const ControlTemplate &c : d.controls) {
        if (c.id == id)
            return label;
        if (c.kind == ControlKind::Label)
            label = c.text;
    }
    return "";
}

TEST(SearchDialogs, TemplatesInTabOrderWithTheirDefaultButtons) {
    using K = ControlKind;
    const std::vector<TemplateCase> cases = {
        {IDD_FIND,
         "Find",
         {{K::Edit, IDC_FIND_TEXT, ""},
          {K::RadioButton, IDC_FIND_DOWN, "Down"},
          {K::RadioButton, IDC_FIND_UP, "Up"},
          {K::DefaultButton, IDOK, "Find"},
          {K::Button, IDCANCEL, "Cancel"},
          {K::CheckBox, IDC_MATCH_CASE, "Match case"},
          {K::CheckBox, IDC_WHOLE_WORD, "Whole word"},
          {K::CheckBox, IDC_REGULAR_EXPRESSION, "Regular expression"}},
         IDOK},
        {IDD_FIND_STEP,
         "Find",
         {{K::DefaultButton, IDC_FIND_NEXT, "Find Next"}, {K::Button, IDC_FIND_DONE, "Done"}},
         IDC_FIND_NEXT},
        {IDD_FIND_REPLACE,
         "FIND AND REPLACE",
         {{K::Edit, IDC_FIND_TEXT, ""},
          {K::Edit, IDC_REPLACE_TEXT, ""},
          {K::DefaultButton, IDC_FIND_NEXT, "Find Next"},
          {K::Button, IDC_REPLACE_ALL, "Replace All"},
          {K::Button, IDCANCEL, "Cancel"},
          {K::CheckBox, IDC_MATCH_CASE, "Match case"},
          {K::CheckBox, IDC_WHOLE_WORD, "Whole word"},
          {K::CheckBox, IDC_REGULAR_EXPRESSION, "Regular expression"}},
         IDC_FIND_NEXT},
        {IDD_REPLACE_STEP,
         "Replace",
         {{K::DefaultButton, IDC_REPLACE_ONE, "&Replace"},
          {K::Button, IDC_FIND_DONE, "&Done"},
          {K::Button, IDC_REPLACE_ALL, "Replace &All"},
          {K::Button, IDC_FIND_NEXT, "&Find Next"}},
         IDC_REPLACE_ONE},
    };
    for (const TemplateCase &c : cases) {
        SCOPED_TRACE(c.resourceId);
        const DialogTemplate *d = FindDialogTemplate(c.resourceId);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, c.caption);
        std::vector<std::string> order, expected;
        int defaults = 0;
        for (const ControlTemplate &t : d->controls) {
            if (TakesFocus(t.kind))
                order.push_back(std::to_string(t.id) + " " + t.text);
            if (t.kind == ControlKind::DefaultButton) {
                ++defaults;
                EXPECT_EQ(t.id, c.defaultButton);
            }
            if (t.kind == ControlKind::Edit) {
                EXPECT_EQ(t.controlString, "@LIMIT(255)");
            }
        }
        for (const ControlCase &e : c.controls) {
            expected.push_back(std::to_string(e.id) + " " + e.text);
            ASSERT_NE(d->Find(e.id), nullptr);
            EXPECT_EQ(d->Find(e.id)->kind, e.kind) << e.id;
        }
        EXPECT_EQ(order, expected);
        EXPECT_EQ(defaults, 1);
    }
    const DialogTemplate *find = FindDialogTemplate(IDD_FIND);
    EXPECT_EQ(LabelBefore(*find, IDC_FIND_TEXT), "Find What:");
    EXPECT_EQ(LabelBefore(*FindDialogTemplate(IDD_FIND_REPLACE), IDC_REPLACE_TEXT),
              "Replace With:");
    EXPECT_EQ(LabelBefore(*FindDialogTemplate(IDD_FIND_REPLACE), IDC_FIND_TEXT), "Find What:");
    bool frame = false;
    for (const ControlTemplate &t : find->controls)
        if (t.kind == ControlKind::GroupBox && t.text == "Search Direction") {
            frame = true;
            for (int radio : {IDC_FIND_DOWN, IDC_FIND_UP}) {
                const ControlTemplate *r = find->Find(radio);
                EXPECT_TRUE(r->x > t.x && r->x + r->width < t.x + t.width && r->y > t.y &&
                            r->y + r->height < t.y + t.height)
                    << "radio " << radio << " inside the frame";
            }
        }
    EXPECT_TRUE(frame);
}

TEST(SearchDialogs, TheReplaceStepMnemonicsAreDistinct) {
    std::set<char> letters;
    for (const ControlTemplate &t : FindDialogTemplate(IDD_REPLACE_STEP)->controls) {
        size_t amp = t.text.find('&');
        ASSERT_NE(amp, std::string::npos) << t.text;
        letters.insert(static_cast<char>(std::toupper(t.text[amp + 1])));
    }
    EXPECT_EQ(letters, (std::set<char>{'R', 'D', 'A', 'F'}));
}

TEST(SearchMenu, FindAndReplaceShowTheirKeys) {
    auto text = [](int id) {
        for (const MenuPopup &p : MainMenu())
            for (const MenuItem &i : p.items)
                if (i.id == id)
                    return i.text;
        return std::string();
    };
    EXPECT_EQ(text(IDM_FIND), "&Find...\tCtrl+F");
    EXPECT_EQ(text(IDM_REPLACE), "Find and R&eplace...\tCtrl+H");
    EXPECT_EQ(MatchAccelerator('F', true, false), IDM_FIND);
    EXPECT_EQ(MatchAccelerator('H', true, false), IDM_REPLACE);
    EXPECT_EQ(MatchAccelerator('F', false, false), 0);
    EXPECT_EQ(HelpString(IDM_FIND), "Find a text pattern");
    EXPECT_EQ(HelpString(IDM_REPLACE), "Find and replace a text pattern");
}

using KeptTexts = EditorTest;

// What each dialog shows as it opens.
struct Opened {
    std::string find, replacement;
    bool down = false, up = false;
};

TEST_F(KeptTexts, FirstOpeningsStartEmptyAndLaterOnesShowTheSharedTexts) {
    OpenShown(ed, "X1\nG1\n");
    std::vector<Opened> opened;
    auto findWith = [&](const std::string &text, bool up) {
        ed.ui.ExpectDialog(IDD_FIND, [&opened, text, up](HeadlessDialog &d) {
            opened.push_back(
                {d.GetText(IDC_FIND_TEXT), "", d.GetCheck(IDC_FIND_DOWN), d.GetCheck(IDC_FIND_UP)});
            Fill(d, IDC_FIND_TEXT, text);
            if (up)
                d.Click(IDC_FIND_UP);
            d.Click(IDOK);
        });
        ed.ui.ExpectDialog(IDD_FIND_STEP, [](HeadlessDialog &d) { d.Click(IDC_FIND_DONE); });
        ed.Command(IDM_FIND);
    };
    auto replaceWith = [&](const std::string &text, const std::string &replacement) {
        ed.ui.ExpectDialog(IDD_FIND_REPLACE, [&opened, text, replacement](HeadlessDialog &d) {
            opened.push_back({d.GetText(IDC_FIND_TEXT), d.GetText(IDC_REPLACE_TEXT)});
            Fill(d, IDC_FIND_TEXT, text);
            Fill(d, IDC_REPLACE_TEXT, replacement);
            d.Click(IDC_FIND_NEXT);
        });
        ed.ui.ExpectDialog(IDD_REPLACE_STEP, [](HeadlessDialog &d) { d.Click(IDC_FIND_DONE); });
        ed.Command(IDM_REPLACE);
    };
    findWith("X1", true);
    findWith("X1", false);
    replaceWith("G1", "G01"); // its first opening clears the search text too
    findWith("x1", true);     // shows the text of the last Find and Replace
    replaceWith("X1", "X2");  // shows the text of the last Find
    const std::vector<Opened> expected = {
        {"", "", true, false},   {"X1", "", true, false}, {"", ""},
        {"G1", "", true, false}, {"x1", "G01"},
    };
    ASSERT_EQ(opened.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened[i].find, expected[i].find);
        EXPECT_EQ(opened[i].replacement, expected[i].replacement);
        EXPECT_EQ(opened[i].down, expected[i].down) << "Find always opens with Down";
        EXPECT_EQ(opened[i].up, expected[i].up);
    }
}

TEST_F(KeptTexts, FieldsHoldAt255CharactersAndSuchATextIsFound) {
    const std::string row(254, 'Q');
    OpenShown(ed, row + "\n");
    std::string kept;
    ed.ui.ExpectDialog(IDD_FIND, [&](HeadlessDialog &d) {
        d.Type(IDC_FIND_TEXT, std::string(300, 'q'));
        kept = d.GetText(IDC_FIND_TEXT);
        d.Click(IDOK);
    });
    ed.ui.ExpectMessageBox(IDOK, " not found.");
    ed.Command(IDM_FIND);
    EXPECT_EQ(kept.size(), 255u);
    EXPECT_EQ(ed.ui.MessageBoxes().back().text, std::string(255, 'q') + " not found.")
        << "255 characters cannot match a row of 254";
    std::vector<Shown> seen = FindAll(ed, std::string(254, 'q'), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].column, 0);
}

} // namespace
} // namespace vantor
