#include "app/status_line.h"

#include "app/app.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "store/line_store.h"
#include "view/view.h"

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

void ShowTextEncoding() {
    bool utf8 = View.Encoding == TextEncoding::Utf8;
    Plat().SetStatusField(STATUS_ENCODING, Store.FileOpen ? (utf8 ? "UTF-8" : "Latin-1") : "");
    Plat().CheckMenuItem(IDM_UTF8_TEXT, utf8);
}

} // namespace vantor
