#include "compare/compare_io.h"
#include "compare/compare_internal.h"

#include <cstring>
#include <unistd.h>

namespace vantor::compare_io {

void NoteFailure(const std::string &file, const std::string &reason) {
    if (Compare.Failed)
        return;
    MutableCompare.Failed = true;
    MutableCompare.FailedFile = file;
    MutableCompare.FailedReason = reason;
}

void NoteFailure(const std::string &file, int error) { NoteFailure(file, std::strerror(error)); }

void CloseHandle(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace vantor::compare_io
