// The dialog library: every dialog is opened through the modal launcher.
#pragma once

#include "platform/platform.h"

namespace vantor {

// Runs dialog resourceId modally with proc. Returns the dialog's end code, or 0 when it
// cannot be made or shown ("Unable to display view" is then shown).
int RunModalView(int resourceId, DialogProc proc, void* userData = nullptr);

// Text of a field, at most maxChars characters.
std::string FieldText(DialogView& view, int controlId, int maxChars);

} // namespace vantor
