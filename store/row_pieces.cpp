#include "store/row_pieces.h"

#include "store/store_internal.h"

#include <sys/stat.h>

namespace vantor {

using namespace store_detail;

bool ForEachPieceOfRow(RowIndex row,
                       const std::function<void(const char *, std::size_t)> &consume) {
    IndexEntry e = ReadEntry(row);
    if (e.Type == 'B')
        return true;
    const bool loaded = e.Type == 'O';
    // Records still buffered for the change file go to it first.
    if (!loaded && !FlushChangeFile())
        return false;
    int fd = loaded ? Store.LoadedFd : Core.Change.Fd();
    if (fd < 0)
        return false;
    std::uint64_t size = Core.Change.End();
    if (loaded) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return false;
        size = static_cast<std::uint64_t>(st.st_size);
    }
    ByteWindow file(fd, size);
    RowExtent extent = ScanRow(file, e.Offset, loaded);
    bool ok = file.ForEachPiece(e.Offset, extent.TextEnd,
                                [&](const char *bytes, size_t n) { consume(bytes, n); });
    return ok && !file.failed();
}

} // namespace vantor
