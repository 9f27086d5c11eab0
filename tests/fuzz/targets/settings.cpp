// Any settings file reads without reading past it, and the colours read are the colours
// written back.
#include "tests/fuzz/fuzz_targets.h"

#include "app/app.h"
#include "app/app_internal.h"
#include "colors/color_table.h"
#include "platform/headless/headless_platform.h"
#include "store/paths.h"

#include <cstring>

namespace vantor::fuzz {

int FuzzSettings(const std::uint8_t *data, std::size_t size) {
    const std::string dir = ScratchDir();
    MutableApp.HomeDir = dir;
    WriteBytes(JoinPath(dir, "VTED.INI"), data, size);
    LoadSettings();
    ColorRecord first[kColorRecords];
    std::memcpy(first, ColorTable, sizeof first);
    SaveSettings();
    LoadSettings();
    int broken = std::memcmp(first, ColorTable, sizeof first) != 0 ? 1 : 0;
    Ui().ClearFailures();
    return broken;
}

} // namespace vantor::fuzz
