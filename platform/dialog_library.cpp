#include "platform/dialog_library.h"

#include <climits>

namespace vantor {

int RunModalView(int resourceId, DialogProc proc, void *userData) {
    const DialogTemplate *dialog = FindDialogTemplate(resourceId);
    if (!dialog)
        return 0;
    int code = Plat().RunDialog(*dialog, proc, userData);
    if (code == -1) {
        Plat().MessageBox("Unable to display view", "System Error",
                          MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        return 0;
    }
    return code;
}

DialogView *OpenModelessView(int resourceId, DialogProc proc, void *userData) {
    const DialogTemplate *dialog = FindDialogTemplate(resourceId);
    DialogView *view = dialog ? Plat().OpenModelessDialog(*dialog, proc, userData) : nullptr;
    if (!view)
        Plat().MessageBox("Unable to display view", "System Error",
                          MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    return view;
}

std::string FieldText(DialogView &view, int controlId, int maxChars) {
    std::string text = view.GetText(controlId);
    if (maxChars >= 0 && static_cast<int>(text.size()) > maxChars)
        text.resize(static_cast<size_t>(maxChars));
    return text;
}

std::int64_t FieldDigitsValue(const std::string &text) {
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return INT32_MAX + std::int64_t{1};
    }
    return value;
}

} // namespace vantor
