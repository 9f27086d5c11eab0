// The status line: the file title is the shell's; the message and progress fields are set
// through platform/status_line.h, the caret position through the view.
#pragma once

#include "platform/status_line.h"

namespace vantor {

void ShowFileTitle();
// "Edit Mode...", or "View-Only Mode..." while the file is open view-only.
void ShowModeMessage();
// "part.nc * — Vantor NC Editor" with unsaved changes, "part.nc — Vantor NC Editor" without,
// the program's name alone with no file; "part.nc (view-only) — ..." for a file open
// view-only.
std::string WindowTitleText();
void ShowWindowTitle();
// The encoding the file's bytes are read in ("UTF-8", "Latin-1"), with the View menu's
// check of UTF-8 Text.
void ShowTextEncoding();

} // namespace vantor
