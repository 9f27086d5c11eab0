// What the shell's files share and nothing outside app/ sees.
#pragma once

#include "app/app.h"
#include "app/file_commands.h"

namespace vantor {

// The one friend of the folder's state: its sources write it as MutableApp and
// MutableFileDialogs; every other folder reads it read-only as App and FileDialogs.
namespace app_detail {
struct Owner {
    static constexpr AppState &App = OwnedState<AppState, Owner>::state_;
    static constexpr FileDialogState &FileDialogs = OwnedState<FileDialogState, Owner>::state_;
};
} // namespace app_detail
inline constexpr AppState &MutableApp = app_detail::Owner::App;
inline constexpr FileDialogState &MutableFileDialogs = app_detail::Owner::FileDialogs;

} // namespace vantor
