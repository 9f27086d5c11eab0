// The dialog resources, one set per subsystem that owns the dialogs.
#pragma once

#include "resources/resources.h"

namespace vantor {

const std::vector<DialogTemplate> &ShellDialogs();   // 100 status line, 200 About
const std::vector<DialogTemplate> &ViewDialogs();    // 900, 1000
const std::vector<DialogTemplate> &NcDialogs();      // 300 to 700
const std::vector<DialogTemplate> &ColorDialogs();   // 1100
const std::vector<DialogTemplate> &SearchDialogs();  // 800, 1200, 1300, 1400
const std::vector<DialogTemplate> &MacroDialogs();   // 1500 to 1800
const std::vector<DialogTemplate> &PrintDialogs();   // 2100
const std::vector<DialogTemplate> &CompareDialogs(); // 1900, 2000
const std::vector<DialogTemplate> &MotionDialogs();  // 2200, 2300

} // namespace vantor
