#include "support/bench_support.h"

#include "app/app.h"
#include "app/app_internal.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace vantor::bench {

BenchEnvironment::BenchEnvironment() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = JoinPath(tmp && *tmp ? tmp : "/tmp", "vantor-bench-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    dir = name.data();
    files_ = std::make_unique<EditorFilesIn>(dir);
    SetPlatform(&ui);
    MutableApp.HomeDir = dir;
    MutableStore.WorkDir = dir;
    MutableStore.InstanceTag = "Bnch";
    MutableStore.ChangeFilePath = JoinPath(dir, MutableStore.InstanceTag + "chng.txt");
}

BenchEnvironment::~BenchEnvironment() {
    CloseStore();
    ResetStoreState();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string BenchEnvironment::Path(const std::string &name) const { return JoinPath(dir, name); }

EditorFilesIn::EditorFilesIn(const std::string &dir) {
    for (const char *name : {"VANTOR_HOME", "TMPDIR"}) {
        const char *was = std::getenv(name);
        saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(name, dir.c_str(), 1);
    }
}

EditorFilesIn::~EditorFilesIn() {
    for (const auto &[name, was] : saved_) {
        if (was)
            ::setenv(name.c_str(), was->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

static long StatusField(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

long PeakRssKb() { return StatusField("VmHWM:"); }
long CurrentRssKb() { return StatusField("VmRSS:"); }

void ResetPeakRss() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

CpuTimes ProcessCpu() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {seconds(u.ru_utime), seconds(u.ru_stime)};
}

double TimeCommand(const std::string &command) {
    double start = NowSeconds();
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    (void)rc;
    return NowSeconds() - start;
}

void RemoveFile(const std::string &path) { std::remove(path.c_str()); }

} // namespace vantor::bench
