// The status line: message, file title, overwrite indicator, row, column, icon.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

// The text of a message code 1..21; empty for any other code.
const char* StatusMessageText(int code);
void ShowStatusMessage(int code);
void ShowCaretPosition();
void ShowProgressRow(std::int32_t row);
void ShowFileTitle();
// The title as field 102 shows it.
std::string FormatFileTitle(const std::string& title);

} // namespace vantor
