// The dialog library: every dialog is opened through the modal launcher.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace vantor {

// Runs dialog resourceId modally with proc. Returns the dialog's end code, or 0 when it
// cannot be made or shown ("Unable to display view" is then shown).
int RunModalView(int resourceId, DialogProc proc, void *userData = nullptr);

// Opens dialog resourceId beside the main window (modeless) with proc; null when it cannot be
// made or shown ("Unable to display view" is then shown).
DialogView *OpenModelessView(int resourceId, DialogProc proc, void *userData = nullptr);

// Text of a field, at most maxChars characters.
std::string FieldText(DialogView &view, int controlId, int maxChars);

// The decimal value of the leading digits of a field's text: 0 when it does not start with a
// digit (an empty field is 0); anything past 2147483647 reads as 2147483648.
std::int64_t FieldDigitsValue(const std::string &text);

} // namespace vantor
