#include "app/status_line.h"

#include "app/app.h"
#include "platform/platform.h"
#include "store/line_store.h"
#include "view/view.h"

#include <string>

namespace vantor {

namespace {

// Every update selects its field, sets the text, and leaves the message field selected.
void SetField(int field, const std::string& text) { Plat().SetStatusField(field, text); }

} // namespace

const char* StatusMessageText(int code) {
    static const char* const texts[] = {
        "",
        "Select File or Press F2.",
        "Block On -> Cut, Copy, or Del.",
        "Cut Block -> Paste.",
        "Copied Block -> Paste.",
        "Macro Record On...",
        "Macro Recorded.",
        "                              ",
        "Loading file...",
        "Renumbering file...",
        "Saving file...",
        "Stripping line numbers...",
        "SCALE function active...",
        "SHIFT function active...",
        "Absolute to Incremental...",
        "Incremental to Absolute...",
        "Replacing ALL...",
        "Edit Mode...",
        "Searching...",
        "NO FURTHER DIFFERENCES",
        "GOT CUT",
        "GOT COPY",
    };
    if (code < 1 || code > 21)
        return "";
    return texts[code];
}

void ShowStatusMessage(int code) {
    if (code < 1 || code > 21)
        return;
    SetField(STATUS_MESSAGE, StatusMessageText(code));
}

void ShowCaretPosition() {
    if (View.CurrentRow < 0)
        View.CurrentRow = 0;
    SetField(STATUS_OVR, View.OverwriteMode ? " OVR" : "    ");
    SetField(STATUS_ROW, std::to_string(View.CurrentRow + 1));
    SetField(STATUS_COLUMN, std::to_string(View.CaretColumn + 1));
}

void ShowProgressRow(std::int32_t row) { SetField(STATUS_ROW, std::to_string(row + 1)); }

std::string FormatFileTitle(const std::string& title) {
    if (title.size() >= 40)
        return title.substr(0, 37) + "..";
    if (title.empty())
        return std::string(45, ' ');
    return title;
}

void ShowFileTitle() { SetField(STATUS_TITLE, FormatFileTitle(App.DisplayTitle)); }

} // namespace vantor
