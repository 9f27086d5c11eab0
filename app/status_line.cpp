#include "app/status_line.h"

#include "app/app.h"
#include "platform/platform.h"
#include "store/line_store.h"

namespace vantor {

void ShowFileTitle() { Plat().SetStatusField(STATUS_TITLE, FormatFileTitle(App.DisplayTitle)); }

void ShowModeMessage() { ShowStatusMessage(Store.ViewOnly ? kLastStatusMessage : 17); }

std::string WindowTitleText() {
    if (!Store.FileOpen || App.DisplayTitle.empty())
        return kProgramTitle;
    return App.DisplayTitle + (Store.ViewOnly ? " (view-only)" : "") +
           (Store.Modified ? " * " : " ") + "\u2014 " + kProgramTitle;
}

void ShowWindowTitle() { Plat().SetWindowTitle(WindowTitleText()); }

} // namespace vantor
