// The backplot pane in the shell: its plot files go to the work directory, the machine profile
// and its settings file are the home directory's, and F9 shows or hides it.
#include "app/backplot_commands.h"

#include "app/app.h"
#include "backplot/ui/backplot_pane.h"
#include "motion/machine_profile.h"
#include "store/line_store.h"

#include <string>

namespace vantor {
namespace {

constexpr const char *kBackplotSettingsName = "BACKPLOT.INI";
std::string configuredHome, configuredWork; // what the pane was given
bool restored = false;

void Configure() {
    if (App.HomeDir.empty() || (App.HomeDir == configuredHome && Store.WorkDir == configuredWork))
        return;
    configuredHome = App.HomeDir;
    configuredWork = Store.WorkDir;
    restored = false;
    SetBackplotPaneFiles(Store.WorkDir, App.HomeDir + "/" + kMachineProfileName,
                         App.HomeDir + "/" + kBackplotSettingsName);
}

} // namespace

void CommandBackplot(WindowId) {
    Configure();
    ShowBackplotPane(!BackplotPaneShown());
    Plat().CheckMenuItem(IDM_BACKPLOT, BackplotPaneShown());
}

void BackplotAfterMainMessage() {
    Configure();
    // The pane as the settings left it, once a file is open in the window.
    if (!restored && !configuredHome.empty() && Store.FileOpen) {
        restored = true;
        if (BackplotSettings().Shown && !BackplotPaneShown()) {
            ShowBackplotPane(true);
            Plat().CheckMenuItem(IDM_BACKPLOT, true);
        }
    }
    BackplotAfterMessage();
}

bool BackplotMainTimer(WPARAM id) { return BackplotTimer(id); }

bool PrintBackplotInstead() {
    if (!BackplotPaneShown() || !BackplotPaneHasFocus())
        return false;
    if (!PrintBackplot())
        Plat().MessageBox("Cannot print the backplot", "Print Error", MB_OK | MB_ICONSTOP);
    return true;
}

} // namespace vantor
