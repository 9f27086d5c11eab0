// Find and Find and Replace as a user runs them: the command, the first dialog filled in, and
// at each match the step dialog answered, with what the screen showed at that moment kept.
#pragma once

#include "app/main_window.h"
#include "resources/resources.h"
#include "resources/search_dialog_ids.h"
#include "search/search.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

#include <string>
#include <vector>

namespace vantor {

// What the screen showed when a step dialog opened.
struct Shown {
    RowIndex row = -1;
    int column = -1;         // the caret's screen column
    std::string highlighted; // the inverse cells of the caret's screen row
    bool waitCursor = false;
    bool operator==(const Shown &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Shown &s) {
    return out << "{row " << s.row << ", column " << s.column << ", \"" << s.highlighted << "\""
               << (s.waitCursor ? ", wait" : "") << "}";
}

inline Shown Now(EditorSession &ed) {
    Shown s;
    s.row = View.CurrentRow;
    s.column = ed.ui.CaretColumn();
    for (int c = 0; c < ed.ui.Columns(); ++c)
        if (ed.BackgroundAt(c, ed.ui.CaretRow()) == kBlack)
            s.highlighted += ed.ui.CellAt(c, ed.ui.CaretRow()).ch;
    s.waitCursor = ed.ui.Cursor() == CursorKind::Wait;
    return s;
}

inline void Fill(HeadlessDialog &d, int id, const std::string &text) {
    d.Clear(id);
    d.Type(id, text);
}

// The Find dialog filled in and ended with "Find" (or another button).
inline void ExpectFindDialog(EditorSession &ed, const std::string &text, bool up = false,
                             int button = IDOK) {
    ed.ui.ExpectDialog(IDD_FIND, [=](HeadlessDialog &d) {
        Fill(d, IDC_FIND_TEXT, text);
        if (up)
            d.Click(IDC_FIND_UP);
        d.Click(button);
    });
}

inline void ExpectReplaceDialog(EditorSession &ed, const std::string &text,
                                const std::string &replacement, int button) {
    ed.ui.ExpectDialog(IDD_FIND_REPLACE, [=](HeadlessDialog &d) {
        Fill(d, IDC_FIND_TEXT, text);
        Fill(d, IDC_REPLACE_TEXT, replacement);
        d.Click(button);
    });
}

// One step dialog (1400 or 1200) answered with `button`; what it showed goes to `seen`.
inline void ExpectStep(EditorSession &ed, int dialog, int button, std::vector<Shown> *seen) {
    ed.ui.ExpectDialog(dialog, [&ed, button, seen](HeadlessDialog &d) {
        if (seen)
            seen->push_back(Now(ed));
        d.Click(button);
    });
}

inline void ExpectSteps(EditorSession &ed, int dialog, const std::vector<int> &buttons,
                        std::vector<Shown> *seen) {
    for (int b : buttons)
        ExpectStep(ed, dialog, b, seen);
}

// Find with the given text, answering "Find Next" `next` times and then "Done" (or, with
// done < 0, "Find Next" to the end and the closing message).
inline std::vector<Shown> FindAll(EditorSession &ed, const std::string &text, int matches,
                                  bool up = false) {
    std::vector<Shown> seen;
    ExpectFindDialog(ed, text, up);
    for (int i = 0; i < matches; ++i)
        ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_NEXT, &seen);
    ed.ui.ExpectMessageBox(IDOK, matches ? "Search Complete" : " not found.");
    ed.Command(IDM_FIND);
    return seen;
}

inline void ReplaceAll(EditorSession &ed, const std::string &text, const std::string &replacement) {
    ExpectReplaceDialog(ed, text, replacement, IDC_REPLACE_ALL);
    ed.Command(IDM_REPLACE);
}

// Rows 0..LastRow-1: every row but the final empty one.
inline std::vector<std::string> TextRows(EditorSession &ed) {
    std::vector<std::string> rows = ed.StoreRows();
    if (!rows.empty())
        rows.pop_back();
    return rows;
}

// The editor opened on a text in a maximized-size window (100 columns, screen rows 0..34).
inline void OpenShown(EditorSession &ed, const std::string &text) {
    ed.Open(text);
    ed.ui.Resize(800, 600);
    ed.ui.Send(WM_SETFOCUS);
}

// Moves the caret from the top left of a freshly opened file with the arrow keys.
inline void CaretTo(EditorSession &ed, int row, int column) {
    for (int i = 0; i < row; ++i)
        ed.Key(VK_DOWN);
    for (int i = 0; i < column; ++i)
        ed.Key(VK_RIGHT);
}

} // namespace vantor
