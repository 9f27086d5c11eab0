// Arbitrary rows through the NC passes: the value passes (shift, scale and both conversions,
// in every dialect), renumber and strip never make a row longer than a row can be, and never
// add or lose a row.
#include "tests/fuzz/fuzz_targets.h"

#include "nc/nc_utilities.h"
#include "nc/nc_values.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <cstring>

namespace vantor::fuzz {

int FuzzNcPasses(const std::uint8_t *data, std::size_t size) {
    if (size < 4)
        return 0;
    // The first bytes choose the pass's parameters; the rest is the file.
    const int precision = data[0] % 11 == 10 ? kKeepDecimals : data[0] % 11;
    const Dialect dialect = kAllDialects[data[0] / 11 % 5];
    // An eighth of a signed byte, exactly: -16 to 15.875.
    const int eighths = static_cast<std::int8_t>(data[1]);
    Decimal amount;
    amount.magnitude = static_cast<std::uint64_t>(eighths < 0 ? -eighths : eighths) * 125;
    amount.scale = 3;
    amount.negative = eighths < 0;
    const int pass = data[2] % 6;
    const std::int16_t digits = static_cast<std::int16_t>(data[3] % 10);
    const std::int32_t increment = data[1] % 100 + 1;
    const bool numberAll = data[2] & 4;
    data += 4, size -= 4;

    const std::string dir = ScratchDir();
    ResetStoreState();
    MutableStore.WorkDir = JoinPath(dir, "work");
    MutableStore.InstanceTag = "Fuzz";
    MutableStore.ChangeFilePath = JoinPath(MutableStore.WorkDir, "Fuzzchng.txt");
    std::string path = JoinPath(dir, "nc.nc");
    std::string bytes(reinterpret_cast<const char *>(data), size);
    for (char &c : bytes)
        if (c == '\0')
            c = ' ';
    WriteBytes(path, reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    MutableStore.CurrentFile = path;
    LoadFile();
    int broken = 0;
    if (Store.FileOpen) {
        const RowIndex rows = Store.LastRow;
        const RowRange all{0, Store.LastRow};
        ValuePassOptions options;
        options.amount = amount;
        options.precision = precision;
        options.dialect = dialect;
        switch (pass) {
        case 0:
        case 1:
        case 4:
        case 5:
            options.kind = pass == 0   ? ValuePassKind::Shift
                           : pass == 1 ? ValuePassKind::Scale
                           : pass == 4 ? ValuePassKind::AbsoluteToIncremental
                                       : ValuePassKind::IncrementalToAbsolute;
            options.letters = pass == 1 ? kFactorLetters : "XYZ";
            RunWordValuePass(all, options);
            break;
        case 2:
            RenumberRows(all, increment, 10, numberAll, 0, digits);
            break;
        default:
            StripLineNumbers(all);
            break;
        }
        if (Store.LastRow != rows)
            broken = 1;
        for (RowIndex row = 0; !broken && row <= Store.LastRow; ++row) {
            if (ReadRowText(row).Text.size() >= static_cast<size_t>(kLineBufferSize))
                broken = 1;
        }
    }
    CloseStore();
    Ui().ClearFailures();
    return broken;
}

} // namespace vantor::fuzz
