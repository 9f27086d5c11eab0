#include "app/status_line.h"

#include "app/app.h"
#include "platform/platform.h"

namespace vantor {

void ShowFileTitle() { Plat().SetStatusField(STATUS_TITLE, FormatFileTitle(App.DisplayTitle)); }

} // namespace vantor
