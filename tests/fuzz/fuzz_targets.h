// Fuzz targets: each takes arbitrary bytes, drives one reader or pass of the editor, and
// returns 0, or 1 when an invariant broke. The same functions run under libFuzzer
// (-DVANTOR_FUZZ=ON with clang) and, over the kept inputs in regressions/, in the test suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {
class HeadlessPlatform;
}

namespace vantor::fuzz {

using TargetFn = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name; // also the folder of its kept inputs: regressions/<name>/
    TargetFn run;
};

const std::vector<Target>& Targets();

// A scratch directory and a headless platform, made once per process.
const std::string& ScratchDir();
HeadlessPlatform& Ui();
void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);
std::string ReadBytes(const std::string& path);

} // namespace vantor::fuzz
