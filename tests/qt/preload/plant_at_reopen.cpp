// Loaded into the editor (LD_PRELOAD) by a test, this plays another local user who wins the
// race against a file opened again by its name: the first open that truncates a file in
// $VANTOR_TEST_PLANT_DIR finds a link to $VANTOR_TEST_PLANT_LINK_TO in that file's place.
// With $VANTOR_TEST_REFUSE_RENAME_TO it plays a file system that refuses to give a file that
// name (EACCES), as a share or a folder whose rights changed may.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool planted = false;

void PlantBefore(const char *path, int flags) {
    const char *dir = std::getenv("VANTOR_TEST_PLANT_DIR");
    const char *target = std::getenv("VANTOR_TEST_PLANT_LINK_TO");
    if (planted || !dir || !target || !path || (flags & O_TRUNC) == 0)
        return;
    std::string name = path;
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos || name.substr(0, slash) != dir)
        return;
    planted = true;
    ::unlink(path);
    (void)!::symlink(target, path);
}

mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

template <typename Fn> Fn Next(const char *name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    PlantBefore(path, flags);
    static auto real = Next<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    PlantBefore(path, flags);
    static auto real = Next<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (dir == AT_FDCWD || path[0] == '/')
        PlantBefore(path, flags);
    static auto real = Next<int (*)(int, const char *, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (dir == AT_FDCWD || path[0] == '/')
        PlantBefore(path, flags);
    static auto real = Next<int (*)(int, const char *, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) {
    const char *refused = std::getenv("VANTOR_TEST_REFUSE_RENAME_TO");
    if (refused && to && std::strcmp(to, refused) == 0)
        return errno = EACCES, -1;
    static auto real = Next<int (*)(int, const char *, int, const char *)>("renameat");
    return real(fromDir, from, toDir, to);
}
}
