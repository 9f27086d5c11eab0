// Runs the NC utilities as a user does: the menu command, the dialog filled in, the
// closing message answered.
#pragma once

#include "resources/nc_dialog_ids.h"
#include "resources/resources.h"
#include "tests/support/editor_fixture.h"

#include <string>
#include <vector>

namespace vantor {

struct RenumberFields {
    std::string start = "1", increment = "1", digits = "4", limit = "0";
    bool numberAll = false;
};

// Replaces a field's default with text (empty: leaves the field empty).
inline void Fill(HeadlessDialog &d, int id, const std::string &text) {
    d.Clear(id);
    d.Type(id, text);
}

inline void Renumber(EditorSession &ed, const RenumberFields &f) {
    ed.ui.ExpectDialog(IDD_RENUMBER, [f](HeadlessDialog &d) {
        Fill(d, IDC_RENUM_START, f.start);
        Fill(d, IDC_RENUM_INCREMENT, f.increment);
        Fill(d, IDC_RENUM_DIGITS, f.digits);
        Fill(d, IDC_RENUM_LIMIT, f.limit);
        d.Tick(IDC_RENUM_NUMBER_ALL, f.numberAll);
        d.Click(IDOK);
    });
    ed.ui.ExpectMessageBox(IDOK, "Renumber Complete.");
    ed.Command(IDM_RENUM);
}

inline void Strip(EditorSession &ed) {
    ed.ui.ExpectMessageBox(IDYES, "Are you sure?");
    ed.ui.ExpectMessageBox(IDOK, "Line numbers stripped.");
    ed.Command(IDM_STRIP);
}

// Shift, Scale or a conversion: dialog is 400, 500, 600 or 700; factor is ignored by the
// conversions; letters are ticked in the order given.
inline void RunValueCommand(EditorSession &ed, int dialog, const std::string &factor,
                            const std::string &precision, const std::string &letters) {
    static const int commands[] = {IDM_SCALE, IDM_SHIFT, IDM_ABS2INCR, IDM_INCR2ABS};
    ed.ui.ExpectDialog(dialog, [=](HeadlessDialog &d) {
        if (dialog == IDD_SHIFT || dialog == IDD_SCALE)
            Fill(d, IDC_FACTOR, factor);
        Fill(d, IDC_PRECISION, precision);
        for (char l : letters)
            d.Tick(LetterBoxId(l));
        d.Click(IDOK);
    });
    ed.ui.ExpectMessageBox(IDOK); // the pass's summary
    ed.Command(commands[dialog / 100 - 4]);
}

inline void Shift(EditorSession &ed, const std::string &factor, const std::string &precision,
                  const std::string &letters) {
    RunValueCommand(ed, IDD_SHIFT, factor, precision, letters);
}
inline void Scale(EditorSession &ed, const std::string &factor, const std::string &precision,
                  const std::string &letters) {
    RunValueCommand(ed, IDD_SCALE, factor, precision, letters);
}
inline void AbsToIncr(EditorSession &ed, const std::string &precision, const std::string &letters) {
    RunValueCommand(ed, IDD_ABS2INCR, "", precision, letters);
}
inline void IncrToAbs(EditorSession &ed, const std::string &precision, const std::string &letters) {
    RunValueCommand(ed, IDD_INCR2ABS, "", precision, letters);
}

// Rows 0..LastRow-1: every row but the final empty one.
inline std::vector<std::string> TextRows(EditorSession &ed) {
    std::vector<std::string> rows = ed.StoreRows();
    if (!rows.empty())
        rows.pop_back();
    return rows;
}

inline std::string Joined(const std::vector<std::string> &rows) {
    std::string s;
    for (const std::string &r : rows)
        s += r + "\n";
    return s;
}

} // namespace vantor
