// The dialog resources, gathered from the files that define them.
#include "resources/dialog_sets.h"

namespace vantor {

const ControlTemplate *DialogTemplate::Find(int id) const {
    for (const ControlTemplate &c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

const DialogTemplate *FindDialogTemplate(int resourceId) {
    for (const auto *set :
         {&ShellDialogs(), &ViewDialogs(), &NcDialogs(), &SearchDialogs(), &MacroDialogs(),
          &ColorDialogs(), &PrintDialogs(), &CompareDialogs(), &MotionDialogs()})
        for (const DialogTemplate &d : *set)
            if (d.resourceId == resourceId)
                return &d;
    return nullptr;
}

} // namespace vantor
