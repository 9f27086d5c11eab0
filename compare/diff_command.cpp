#include "compare/diff_command.h"

#include "compare/compare_engine.h"
#include "compare/unified_diff.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <unistd.h>

namespace vantor {

namespace {

struct DiffOptions {
    std::string file2, file1;
    int lookAhead = 0; // 0: the fewest changes
    bool ignoreSpaces = false;
    bool differencesOnly = false;
    bool unified = false;
    int context = kDefaultContext;
    bool help = false;
    std::string error; // not empty: the words could not be read
};

bool ReadContext(const std::string &text, int &value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    value = std::atoi(text.c_str());
    return true;
}

bool ReadLookAhead(const std::string &text, int &value) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    value = std::atoi(text.c_str());
    return value >= kMinLookAhead && value <= kMaxLookAhead;
}

DiffOptions ParseDiffArgs(const std::vector<std::string> &args) {
    DiffOptions o;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t n = 0; n < args.size() && o.error.empty(); ++n) {
        const std::string &a = args[n];
        if (!optionsEnded && a.compare(0, 2, "-U") == 0) {
            std::string value = a.size() > 2 ? a.substr(2) : n + 1 < args.size() ? args[++n] : "";
            if (!ReadContext(value, o.context))
                o.error = "the lines of context must be a number";
            o.unified = true;
        } else if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--ignore-spaces") {
            o.ignoreSpaces = true;
        } else if (a == "--unified") {
            o.unified = true;
        } else if (a == "--differences-only") {
            o.differencesOnly = true;
        } else if (a == "--help") {
            o.help = true;
        } else if (a == "--look-ahead" || a.compare(0, 13, "--look-ahead=") == 0) {
            std::string value = a.size() > 12 ? a.substr(13) : n + 1 < args.size() ? args[++n] : "";
            if (!ReadLookAhead(value, o.lookAhead))
                o.error = "the look-ahead must be a number from 1 to 99";
        } else {
            o.error = "unknown option " + a;
        }
    }
    if (o.error.empty() && !o.help && files.size() != 2)
        o.error = "two files are needed";
    if (files.size() == 2) {
        o.file2 = files[0];
        o.file1 = files[1];
    }
    return o;
}

// A directory of our own for the work files, removed with everything in it.
class PrivateWorkDir {
  public:
    PrivateWorkDir() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantor-diff-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()))
            path = name.data();
        else
            error = std::strerror(errno);
        attempted = pattern;
    }
    ~PrivateWorkDir() {
        if (path.empty())
            return;
        ::unlink((path + "/" + kTag + "tmpx.twr").c_str());
        ::unlink((path + "/" + kTag + "tmdx.pnt").c_str());
        ::unlink((path + "/" + kTag + "tmhx.hsh").c_str());
        ::rmdir(path.c_str());
    }
    PrivateWorkDir(const PrivateWorkDir &) = delete;
    PrivateWorkDir &operator=(const PrivateWorkDir &) = delete;

    static constexpr const char *kTag = "diff";
    std::string path, attempted, error;
};

int Trouble(std::ostream &err, const std::string &file, const std::string &reason) {
    err << "vantor: " << file << ": " << reason << '\n';
    return 2;
}

// Writes the report's lines to out, each ended by LF.
int PrintReport(bool differencesOnly, std::ostream &out, std::ostream &err) {
    StreamReport(differencesOnly, "\n", [&out](std::string_view bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    });
    out.flush();
    if (!out)
        return Trouble(err, "standard output", "cannot be written");
    return 0;
}

int PrintUnified(const DiffOptions &o, std::ostream &out, std::ostream &err) {
    if (WriteUnifiedDiff(o.file1, o.file2, o.context, out) != 0)
        return Trouble(err, Compare.FailedFile, Compare.FailedReason);
    out.flush();
    if (!out)
        return Trouble(err, "standard output", "cannot be written");
    return 0;
}

int CompareAndReport(const DiffOptions &o, std::ostream &out, std::ostream &err) {
    PrivateWorkDir work;
    if (work.path.empty())
        return Trouble(err, work.attempted, work.error);
    CompareFiles files = MakeCompareFiles(o.file1, o.file2, work.path, PrivateWorkDir::kTag);
    int result = o.lookAhead > 0 ? RunCompare(files, o.lookAhead, o.ignoreSpaces)
                                 : RunFewestChanges(files, o.ignoreSpaces);
    if (result != 0) {
        int rc = Trouble(err, Compare.FailedFile, Compare.FailedReason);
        CloseCompareFiles();
        return rc;
    }
    int rc = o.unified ? PrintUnified(o, out, err) : PrintReport(o.differencesOnly, out, err);
    CloseCompareFiles();
    if (rc != 0)
        return rc;
    return FilesIdentical() ? 0 : 1;
}

} // namespace

const char *DiffCommandUsage() {
    return "vantor --diff FILE2 FILE1 [--look-ahead N] [--ignore-spaces] [--differences-only] "
           "[--unified [-U N]]";
}

int RunDiffCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
    DiffOptions o = ParseDiffArgs(args);
    if (!o.error.empty()) {
        err << "vantor: --diff: " << o.error << "\nUsage: " << DiffCommandUsage() << '\n';
        return 2;
    }
    if (o.help) {
        out << "Usage: " << DiffCommandUsage() << "\n"
            << "Compares FILE1 with FILE2 line by line and writes the report: 0 identical,\n"
               "1 different, 2 trouble. The lines are paired with the fewest changes; with\n"
               "--look-ahead (1 to 99) the compare looks no further than N lines for lines that\n"
               "bring the files back into step. --unified writes a unified diff instead, with N\n"
               "lines of context (-U N, 3 when not given), that patch applies to FILE1 to give\n"
               "FILE2.\n";
        return 0;
    }
    return CompareAndReport(o, out, err);
}

} // namespace vantor
