// What the benchmarks share: a fresh work directory with App set up for the store, the
// headless platform, big generated files, and process measurements.
#pragma once

#include "platform/headless/headless_platform.h"
#include "support/nc_generator.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor::bench {

// While it lives, editors started in-process keep their settings (VANTOR_HOME) and work files
// (TMPDIR) in `dir`: they never meet the user's, nor an earlier run's journal and its question.
class EditorFilesIn {
  public:
    explicit EditorFilesIn(const std::string &dir);
    ~EditorFilesIn();
    EditorFilesIn(const EditorFilesIn &) = delete;
    EditorFilesIn &operator=(const EditorFilesIn &) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A temporary directory under TMPDIR (or /tmp) used as home and work directory, with
// Store.WorkDir, Store.InstanceTag and Store.ChangeFilePath set and a headless platform in use.
// Everything in it is deleted with it.
class BenchEnvironment {
  public:
    BenchEnvironment();
    ~BenchEnvironment();
    BenchEnvironment(const BenchEnvironment &) = delete;
    BenchEnvironment &operator=(const BenchEnvironment &) = delete;

    std::string Path(const std::string &name) const;
    HeadlessPlatform ui;
    std::string dir;

  private:
    std::unique_ptr<EditorFilesIn> files_; // editors started meanwhile keep their files in dir
};

// Peak resident memory of this process in KiB (VmHWM), and a way to start it afresh.
long PeakRssKb();
void ResetPeakRss();
long CurrentRssKb();
// Seconds a shell command takes (run through /bin/sh, output discarded).
double TimeCommand(const std::string &command);
double NowSeconds();
// The CPU time this process has used, user and system.
double CpuSeconds();
struct CpuTimes {
    double user = 0, system = 0;
};
CpuTimes ProcessCpu();
// Drops a file from every cache we can reach (no-op without permission).
void RemoveFile(const std::string &path);

} // namespace vantor::bench
