// The status line's message and progress fields, set by the layers with a screen (the store
// and the NC passes report to a Progress hook instead); the caret position belongs to the
// view and the file title to the shell.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

// The text of a message code 1..21; empty for any other code.
const char *StatusMessageText(int code);
void ShowStatusMessage(int code);
void ShowProgressRow(std::int32_t row);
// The title as field 102 shows it.
std::string FormatFileTitle(const std::string &title);

} // namespace vantor
