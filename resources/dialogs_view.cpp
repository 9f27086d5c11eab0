#include "resources/dialog_sets.h"

namespace vantor {

// Move To Row (900) and Move To Line Number (1000).
const std::vector<DialogTemplate>& ViewDialogs() {
    static const std::vector<DialogTemplate> dialogs = {};
    return dialogs;
}

} // namespace vantor
