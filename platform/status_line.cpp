#include "platform/status_line.h"

#include "platform/platform.h"

#include <string>

namespace vantor {

namespace {

void SetField(int field, const std::string &text) { Plat().SetStatusField(field, text); }

} // namespace

const char *StatusMessageText(int code) {
    static const char *const texts[] = {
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
        "View-Only Mode...",
    };
    if (code < 1 || code > kLastStatusMessage)
        return "";
    return texts[code];
}

void ShowStatusMessage(int code) {
    if (code < 1 || code > kLastStatusMessage)
        return;
    SetField(STATUS_MESSAGE, StatusMessageText(code));
}

void ShowProgressRow(std::int32_t row) { SetField(STATUS_ROW, std::to_string(row + 1)); }

std::string FormatFileTitle(const std::string &title) {
    if (title.size() >= 40)
        return title.substr(0, 37) + "..";
    if (title.empty())
        return std::string(45, ' ');
    return title;
}

} // namespace vantor
