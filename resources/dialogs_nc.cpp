#include "resources/dialog_sets.h"

namespace vantor {

// Renumber (300), Scale (400), Shift (500), Absolute to Incremental (600),
// Incremental to Absolute (700).
const std::vector<DialogTemplate>& NcDialogs() {
    static const std::vector<DialogTemplate> dialogs = {};
    return dialogs;
}

} // namespace vantor
