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

using TargetFn = int (*)(const std::uint8_t *data, std::size_t size);

struct Target {
    const char *name; // also the folder of its kept inputs: regressions/<name>/
    TargetFn run;
};

const std::vector<Target> &Targets();

// A scratch directory and a headless platform, made once per process.
const std::string &ScratchDir();
HeadlessPlatform &Ui();
void WriteBytes(const std::string &path, const std::uint8_t *data, std::size_t size);
// The editor's main window, made and shown on a platform of the run's own (so that what one
// run was asked is not kept by the next), with every state as a fresh start has it and the
// home and work directories in the scratch directory.
void StartWindow(HeadlessPlatform &ui);
// Closes the file without a question and gives the process its own platform back.
void EndWindow();
std::string ReadBytes(const std::string &path);

} // namespace vantor::fuzz
