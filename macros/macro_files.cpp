// The macro list and the macro files in MacroDir. A macro file is outside input: whatever its
// length or content, it is read into the fixed buffer and no further.
#include "macros/macros.h"
#include "macros/macros_internal.h"

#include "base/endian.h"
#include "base/io.h"
#include "store/file_io.h"
#include "store/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

template <> MacroState OwnedState<MacroState, macros_detail::Owner>::state_{};

void ResetMacroState() { MutableMacros = MacroState(); }

void SetMacroDir(const std::string &dir) { MutableMacros.MacroDir = dir; }

namespace {

bool ValidIndex(int index) { return index >= 0 && index < Macros.MacroCount; }

// What a directory search for "macro.*" finds on the desktop the files come from: the letters
// in any case, a name after the dot.
bool IsMacroFileName(const char *name) {
    return std::strlen(name) > 6 && ::strncasecmp(name, "macro.", 6) == 0;
}

// Opens a macro file for reading; -1 unless it is a regular file (why: the reason). Never
// waits on a pipe, nor follows a link.
int OpenMacroFile(const std::string &path, std::string *why = nullptr) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = errno == ELOOP ? "it is a link" : std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why)
            *why = "it is not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the directory entry is a link: a link is never listed as a macro.
bool IsLink(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The name a file holds in its first 33 bytes; empty when it does not open.
std::string ReadMacroName(const std::string &path) {
    int fd = OpenMacroFile(path);
    if (fd < 0)
        return std::string();
    unsigned char name[kMacroNameField - 1] = {};
    ssize_t n = ReadFully(fd, name, sizeof name);
    ::close(fd);
    if (n <= 0)
        return std::string();
    const char *text = reinterpret_cast<const char *>(name);
    return std::string(text, ::strnlen(text, static_cast<size_t>(n)));
}

std::string NumberedFileName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "MACRO.%03d", n);
    return name;
}

bool NameTaken(const std::string &fileName) {
    struct stat st;
    return ::lstat(JoinPath(Macros.MacroDir, fileName).c_str(), &st) == 0;
}

// Removes the temporary file of a write that failed; errno stays the failure's.
bool GiveUp(const std::string &temp) {
    int error = errno;
    Io().Unlink(temp);
    errno = error;
    return false;
}

// Writes the image beside `path` and renames it over it, so a failed write leaves the file
// that was there; false with errno set when it failed.
bool WriteImageOver(const std::string &path, const unsigned char *image, size_t size) {
    std::string temp = Io().MakeTemp(DirectoryOf(path), "." + TitleOf(path) + ".");
    if (temp.empty())
        return false;
    int fd = Io().Open(temp, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return GiveUp(temp);
    bool ok = WriteAll(fd, image, size) && Io().Fsync(fd) == 0 && Io().Fchmod(fd, 0644) == 0;
    int error = errno;
    if (Io().Close(fd) != 0 && ok)
        ok = false, error = errno;
    errno = error;
    if (!ok || Io().Rename(temp, path) != 0)
        return GiveUp(temp);
    return true;
}

} // namespace

void EncodeMacroBuffer(const MacroBufferImage &buffer, unsigned char (&image)[kMacroFileBytes]) {
    std::memset(image, 0, sizeof image);
    std::memcpy(image, buffer.Name, kMacroNameField);
    PutLe16(image + kMacroNameField, buffer.EventCount);
    for (int i = 0; i < kMacroSlots; ++i) {
        unsigned char *p = image + kMacroHeaderBytes + i * kMacroEventBytes;
        const MacroEvent &e = buffer.Events[static_cast<size_t>(i)];
        PutLe32(p, e.Message);
        PutLe16(p + 4, e.WParam);
        PutLe16(p + 6, e.Message == WM_CHAR ? e.WParamHigh : 0);
        PutLe32(p + 8, e.LParam);
    }
}

int DecodeMacroBuffer(const unsigned char *bytes, std::size_t size, MacroBufferImage &buffer) {
    buffer = MacroBufferImage();
    size = std::min<std::size_t>(size, kMacroFileBytes);
    std::memcpy(buffer.Name, bytes, std::min<std::size_t>(size, kMacroNameField));
    buffer.Name[kMacroNameField - 1] = '\0';
    if (size < kMacroHeaderBytes)
        return 0;
    buffer.EventCount = GetLe16(bytes + kMacroNameField);
    int present = static_cast<int>((size - kMacroHeaderBytes) / kMacroEventBytes);
    for (int i = 0; i < present; ++i) {
        const unsigned char *p = bytes + kMacroHeaderBytes + i * kMacroEventBytes;
        MacroEvent &e = buffer.Events[static_cast<size_t>(i)];
        e.Message = GetLe32(p);
        e.WParam = GetLe16(p + 4);
        // Older files write 0 here: their characters read as they always did.
        e.WParamHigh = e.Message == WM_CHAR ? GetLe16(p + 6) : 0;
        e.LParam = GetLe32(p + 8);
    }
    return std::min({static_cast<int>(buffer.EventCount), kMaxMacroEvents, present});
}

void ScanMacros() {
    MutableMacros.MacroCount = 0;
    DIR *dir = ::opendir(Macros.MacroDir.c_str());
    if (!dir)
        return;
    while (Macros.MacroCount < kMaxMacros) {
        const dirent *found = ::readdir(dir);
        if (!found)
            break;
        if (!IsMacroFileName(found->d_name) || IsLink(JoinPath(Macros.MacroDir, found->d_name)))
            continue;
        MacroListEntry &entry =
            MutableMacros.MacroList[static_cast<size_t>(MutableMacros.MacroCount++)];
        entry.FileName = found->d_name;
        entry.Name = ReadMacroName(JoinPath(Macros.MacroDir, entry.FileName));
    }
    ::closedir(dir);
}

void NewMacroFileName(int index) {
    if (index < 0 || index >= kMaxMacros)
        return;
    int n = 1;
    while (n < kMaxMacros && NameTaken(NumberedFileName(n)))
        ++n;
    MutableMacros.MacroList[static_cast<size_t>(index)].FileName = NumberedFileName(n);
}

std::string MacroFilePath(int index) {
    if (!ValidIndex(index))
        return std::string();
    return JoinPath(Macros.MacroDir, Macros.MacroList[static_cast<size_t>(index)].FileName);
}

int WriteMacroFile(int index) {
    if (!ValidIndex(index))
        return errno = EINVAL, -1;
    MacroBufferImage &buffer = MutableMacros.MacroBuffer;
    std::memset(buffer.Name, 0, sizeof buffer.Name);
    const std::string &name = Macros.MacroList[static_cast<size_t>(index)].Name;
    std::memcpy(buffer.Name, name.data(), std::min<size_t>(name.size(), kMacroNameField - 1));
    buffer.EventCount =
        static_cast<std::uint16_t>(std::clamp(Macros.MacroEventCount, 0, kMaxMacroEvents));
    static unsigned char image[kMacroFileBytes];
    EncodeMacroBuffer(buffer, image);
    return WriteImageOver(MacroFilePath(index), image, sizeof image) ? 0 : -1;
}

int ReadMacroFile(int index, std::string *why) {
    std::string reason = "there is no such macro";
    int fd = ValidIndex(index) ? OpenMacroFile(MacroFilePath(index), &reason) : -1;
    static unsigned char image[kMacroFileBytes];
    ssize_t n = fd < 0 ? -1 : ReadFully(fd, image, sizeof image);
    if (fd >= 0 && n < 0)
        reason = std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    if (n < 0) {
        if (why)
            *why = reason;
        // Nothing of another macro is played in its place.
        MutableMacros.MacroEventCount = 0;
        return -1;
    }
    MutableMacros.MacroEventCount =
        DecodeMacroBuffer(image, static_cast<size_t>(n), MutableMacros.MacroBuffer);
    return 0;
}

int DeleteMacro(int index) {
    int result = ValidIndex(index) && ::unlink(MacroFilePath(index).c_str()) == 0 ? 0 : -1;
    ScanMacros();
    return result;
}

int FindMacro(const std::string &name) {
    for (int i = 0; i < Macros.MacroCount; ++i)
        if (Macros.MacroList[static_cast<size_t>(i)].Name == name)
            return i;
    return -1;
}

} // namespace vantor
