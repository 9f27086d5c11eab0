// The loaded file on disk: which file it is and whether another program changed it.
#include "store/line_store.h"
#include "store/store_internal.h"

#include <cerrno>
#include <sys/stat.h>

namespace vantor {

namespace {

FileIdentity IdentityOf(const struct stat &st) {
    FileIdentity id;
    id.Exists = true;
    id.Device = static_cast<std::uint64_t>(st.st_dev);
    id.Inode = static_cast<std::uint64_t>(st.st_ino);
    id.Size = static_cast<std::uint64_t>(st.st_size);
    id.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.ModifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return id;
}

} // namespace

FileIdentity IdentityOfFd(int fd) {
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

FileIdentity IdentityOfPath(const std::string &path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

void store_detail::RecordLoadedIdentity() {
    MutableStore.LoadedIdentity = IdentityOfFd(Store.LoadedFd);
    MutableStore.PathIdentity = IdentityOfPath(Store.CurrentFile);
}

DiskChange CheckLoadedFile() {
    if (!Store.FileOpen || Store.LoadedFd < 0 || !Store.LoadedIdentity.Exists)
        return DiskChange::None;
    FileIdentity loaded = IdentityOfFd(Store.LoadedFd);
    if (loaded.Exists && !(loaded == Store.LoadedIdentity))
        return DiskChange::ChangedInPlace;
    FileIdentity path = IdentityOfPath(Store.CurrentFile);
    if (path == Store.PathIdentity)
        return DiskChange::None;
    return path.Exists ? DiskChange::Replaced : DiskChange::Removed;
}

void AcceptFileOnDisk() { MutableStore.PathIdentity = IdentityOfPath(Store.CurrentFile); }

} // namespace vantor
