// Any bytes load as a file: every row reads back as a prefix of its line, and saving a file
// that was not edited gives back the same bytes.
#include "tests/fuzz/fuzz_targets.h"

#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cstring>

namespace vantor::fuzz {

namespace {

// The lines of the file as the store should show them: split at LF, a CR before the LF
// dropped, at most kMaxReadLength characters shown.
std::vector<std::string> ExpectedRows(const std::string &bytes) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        bool ended = end != std::string::npos;
        std::string line = bytes.substr(start, (ended ? end : bytes.size()) - start);
        if (ended && !line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
        start = ended ? end + 1 : bytes.size();
    }
    return rows;
}

} // namespace

int FuzzStoreLoad(const std::uint8_t *data, std::size_t size) {
    const std::string dir = ScratchDir();
    std::string bytes(reinterpret_cast<const char *>(data), size);
    bool hasNul = bytes.find('\0') != std::string::npos;
    ResetStoreState();
    MutableStore.WorkDir = JoinPath(dir, "work");
    MutableStore.InstanceTag = "Fuzz";
    MutableStore.ChangeFilePath = JoinPath(MutableStore.WorkDir, "Fuzzchng.txt");
    std::string path = JoinPath(dir, "in.nc");
    WriteBytes(path, data, size);
    MutableStore.CurrentFile = path;
    if (hasNul)
        Ui().ExpectMessageBox(size % 2 ? IDYES : IDNO); // strip them, or keep them
    LoadFile();
    int broken = 0;
    if (Store.FileOpen) {
        if (!hasNul && size > 0) {
            std::vector<std::string> expected = ExpectedRows(bytes);
            // One row a line, then the empty final row.
            if (Store.LastRow != static_cast<RowIndex>(expected.size()))
                broken = 1;
            for (RowIndex row = 0; !broken && row < Store.LastRow; ++row) {
                const std::string &line = expected[static_cast<size_t>(row)];
                std::string shown(ReadRowText(row).Text);
                if (shown != line.substr(0, std::min<size_t>(line.size(), kMaxReadLength)) &&
                    line.find('\r') == std::string::npos)
                    broken = 1;
            }
            // A last line without a line end gets the file's own; nothing else changes.
            MutableStore.Modified = 1;
            if (!broken && SaveFile().ok()) {
                std::string saved = ReadBytes(path);
                bool same = saved == bytes;
                if (!same && bytes.back() != '\n')
                    same = saved == bytes + "\n" || saved == bytes + "\r\n";
                broken = same ? 0 : 1;
            }
        } else {
            for (RowIndex row = 0; row <= Store.LastRow; ++row)
                ReadRowText(row);
        }
    }
    CloseStore();
    Ui().ClearFailures();
    return broken;
}

} // namespace vantor::fuzz
