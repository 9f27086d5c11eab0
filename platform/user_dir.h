// Directories that only this user can open: the work directory, the home directory and the
// directory of the hand-off socket. Another local user must not be able to read, plant or
// replace anything in them.
#pragma once

#include <string>

namespace vantor {

// True when path is a directory (a symbolic link to one counts only when followLinks)
// owned by this user and closed to everyone else.
bool IsUserOnlyDirectory(const std::string &path, bool followLinks = false);
// Makes path (mode 0700) when it is missing, closes a directory of our own that others may
// enter, and returns whether path is now a user-only directory. A name taken by a link,
// a file or another user's directory gives false and is left alone.
bool MakeUserOnlyDirectory(const std::string &path);
// Makes every missing directory on the way to path (as mkdir -p), the last one with mode
// 0700; an existing one is kept as it is. True when path is a directory now.
bool MakeDirectories(const std::string &path);
// The directory for temporary files: $TMPDIR when it names a directory, else /tmp.
std::string TemporaryRoot();
// Whether a directory may hold ours: not one that anyone may write without the sticky bit,
// where another user could rename our directory away and put theirs in its place.
bool IsSafeParent(const std::string &dir);
// This user's runtime directory ($XDG_RUNTIME_DIR) when it is a user-only directory, else "".
std::string UserRuntimeDirectory();
// TemporaryRoot() when it is a safe parent, else the user's runtime directory (or "").
std::string SafeTemporaryRoot();
// This user's place for sockets and work files: a user-only "vantor-<uid>" under root.
std::string UserTemporaryDirectory(const std::string &root);

} // namespace vantor
