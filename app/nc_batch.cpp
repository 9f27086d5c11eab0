#include "app/nc_batch.h"

#include "app/app.h"
#include "app/nc_commands.h"
#include "app/store_messages.h"
#include "base/io.h"
#include "nc/nc_utilities.h"
#include "platform/headless/headless_platform.h"
#include "platform/status_line.h"
#include "platform/user_dir.h"
#include "resources/input_filter.h"
#include "resources/nc_dialog_ids.h"
#include "resources/resources.h"
#include "store/file_io.h"
#include "store/line_store.h"
#include "store/paths.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantor {

namespace {

constexpr int kStrip = 0; // the strip has a question, not a dialog

struct Utility {
    const char *option;
    int resourceId;
    const char *operand; // the factor field's value after the option, or ""
    const char *summary;
};

const Utility kUtilities[] = {
    {"--renumber", IDD_RENUMBER, "", "renumber the N line numbers (the Renumber dialog)"},
    {"--strip", kStrip, "", "strip the N line numbers"},
    {"--shift", IDD_SHIFT, "VALUE", "add VALUE to the words of the letters given by --axes"},
    {"--scale", IDD_SCALE, "FACTOR", "multiply the words of the letters given by --axes by FACTOR"},
    {"--abs-to-inc", IDD_ABS2INCR, "", "convert the axes given from absolute to incremental"},
    {"--inc-to-abs", IDD_INCR2ABS, "", "convert the axes given from incremental to absolute"},
};

std::string WithOperand(const Utility &u) {
    return std::string(u.option) + (*u.operand ? " " : "") + u.operand;
}

// The options every utility takes; `more` is added in a utility's own help.
struct CommonOption {
    const char *option;
    const char *help;
    const char *more;
};

const CommonOption kCommonOptions[] = {
    {"--rows FIRST-LAST", "only these rows, counted from 1", " (default: every row)"},
    {"-o OUT", "one input file: write the result to OUT, leave the input as it is", ""},
    {"--stdout", "write the results to standard output", ", leave the inputs as they are"},
    {"--quiet", "no progress bar on the terminal and no summary", ""},
    {"--dialect NAME", "read the programs as fanuc, linuxcnc, grbl, siemens or heidenhain",
     " (default: found from each file)"},
    {"--strip-nulls", "take NUL bytes out of files that have them (else refused)", ""},
};

const Utility *FindUtility(const std::string &option) {
    for (const Utility &u : kUtilities)
        if (option == u.option)
            return &u;
    return nullptr;
}

// An option that sets a dialog field; its value must pass the field's input filter.
struct FieldOption {
    const char *option;
    int controlId;
    const char *help;
};

const FieldOption kRenumberFields[] = {
    {"--start", IDC_RENUM_START, "the first line number"},
    {"--increment", IDC_RENUM_INCREMENT, "the step from one line number to the next"},
    {"--digits", IDC_RENUM_DIGITS, "the digits of a line number, with leading zeros"},
    {"--limit", IDC_RENUM_LIMIT, "the highest line number before starting again (0: none)"},
};
const FieldOption kValueFields[] = {
    {"--precision", IDC_PRECISION, "the decimals the new values are written with"},
};

std::vector<FieldOption> FieldOptions(int resourceId) {
    if (resourceId == IDD_RENUMBER)
        return {std::begin(kRenumberFields), std::end(kRenumberFields)};
    if (resourceId == kStrip)
        return {};
    return {std::begin(kValueFields), std::end(kValueFields)};
}

struct Request {
    const Utility *utility = nullptr;
    FieldTexts fields;
    bool numberAll = false;
    std::string axes;
    std::int32_t firstRow = 0, lastRow = 0; // 1-based; 0: the whole file
    std::string output;
    bool toStdout = false, quiet = false, stripNulls = false, help = false;
    std::optional<Dialect> dialect; // none: found from each file
    std::vector<std::string> files;
};

const ControlTemplate *FieldTemplate(int resourceId, int controlId) {
    const DialogTemplate *dialog = FindDialogTemplate(resourceId);
    return dialog ? dialog->Find(controlId) : nullptr;
}

// What a field takes, in words, from its input filter.
std::string Describe(const InputFilter &f) {
    std::string text;
    if (f.limit >= 0)
        text +=
            "at most " + std::to_string(f.limit) + (f.limit == 1 ? " character" : " characters");
    if (!f.include.empty())
        text += (text.empty() ? "" : " of ") + ("\"" + f.include + "\"");
    if (f.hasRange)
        text += (text.empty() ? "" : ", ") +
                ("from " + std::to_string(f.rangeLow) + " to " + std::to_string(f.rangeHigh));
    return text;
}

// Empty when the dialog's field would take text; else the message naming the option.
std::string CheckField(int resourceId, int controlId, const std::string &option,
                       const std::string &text) {
    const ControlTemplate *field = FieldTemplate(resourceId, controlId);
    if (!field)
        return option + ": no such field";
    InputFilter filter = ParseControlString(field->controlString);
    if (filter.Accepts(text))
        return {};
    const DialogTemplate *dialog = FindDialogTemplate(resourceId);
    return option + ": " + (text.empty() ? "an empty value" : "\"" + text + "\"") +
           " is refused by the " + dialog->caption + " dialog, which takes " + Describe(filter);
}

std::string Upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string CheckAxes(int resourceId, const std::string &axes) {
    const char *letters = DialogLetters(resourceId);
    if (axes.empty())
        return std::string("--axes is needed: the letters to change, of ") + letters;
    for (char c : axes)
        if (!std::strchr(letters, c) || c == '\0')
            return std::string("--axes: ") + c + " is not a letter of the dialog's check boxes (" +
                   letters + ")";
    return {};
}

// "FIRST-LAST" or "ROW", rows counted from 1.
std::string ParseRows(const std::string &text, Request &r) {
    auto number = [](const std::string &s, std::int32_t *value) {
        if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *value = static_cast<std::int32_t>(std::stol(s));
        return *value >= 1;
    };
    size_t dash = text.find('-');
    std::string first = text.substr(0, dash);
    std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
    if (!number(first, &r.firstRow) || !number(last, &r.lastRow) || r.lastRow < r.firstRow)
        return "--rows: \"" + text + "\" is not FIRST-LAST, rows counted from 1";
    return {};
}

// Reads the words after the utility; empty, or the usage error.
std::string Parse(const std::vector<std::string> &args, Request &r) {
    r.utility = FindUtility(args[0]);
    const int id = r.utility->resourceId;
    for (const FieldOption &f : FieldOptions(id))
        r.fields[f.controlId] = DefaultFieldText(id, f.controlId);
    size_t i = 1;
    if (HasFactorField(id)) {
        if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
            r.help = true;
            return {};
        }
        if (i >= args.size())
            return std::string(r.utility->option) + " needs a value";
        if (std::string e = CheckField(id, IDC_FACTOR, r.utility->option, args[i]); !e.empty())
            return e;
        r.fields[IDC_FACTOR] = args[i++];
    }
    bool optionsEnd = false, axesGiven = false;
    for (; i < args.size(); ++i) {
        std::string word = args[i];
        if (optionsEnd || word.empty() || word[0] != '-' || word == "-") {
            r.files.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnd = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        auto flag = [&](bool &target) {
            target = true;
            return inlineValue ? word + " takes no value" : std::string();
        };
        std::string error;
        std::optional<FieldOption> field;
        for (const FieldOption &f : FieldOptions(id))
            if (word == f.option)
                field = f;
        if (word == "--help" || word == "-h") {
            r.help = true;
            return {};
        } else if (field) {
            if (!takeValue())
                return word + " needs a value";
            error = CheckField(id, field->controlId, word, value);
            r.fields[field->controlId] = value;
        } else if (word == "--number-all" && id == IDD_RENUMBER) {
            error = flag(r.numberAll);
        } else if (word == "--axes" && id != IDD_RENUMBER && id != kStrip) {
            if (!takeValue())
                return word + " needs a value";
            r.axes = Upper(value);
            axesGiven = true;
            error = CheckAxes(id, r.axes);
        } else if (word == "--rows") {
            if (!takeValue())
                return word + " needs a value";
            error = ParseRows(value, r);
        } else if (word == "-o" || word == "--output") {
            if (!takeValue() || value.empty())
                return word + " needs a file";
            r.output = value;
        } else if (word == "--stdout") {
            error = flag(r.toStdout);
        } else if (word == "--quiet" || word == "-q") {
            error = flag(r.quiet);
        } else if (word == "--strip-nulls") {
            error = flag(r.stripNulls);
        } else if (word == "--dialect") {
            if (!takeValue())
                return word + " needs a value";
            r.dialect = DialectNamed(value);
            if (!r.dialect)
                error = "--dialect " + value +
                        ": not a dialect (fanuc, linuxcnc, grbl, siemens, heidenhain)";
        } else {
            error = "unknown option " + word + " for " + r.utility->option;
        }
        if (!error.empty())
            return error;
    }
    if (id != IDD_RENUMBER && id != kStrip && !axesGiven)
        return CheckAxes(id, "");
    if (r.files.empty())
        return "no file given";
    if (!r.output.empty() && r.files.size() != 1)
        return "-o takes one input file";
    if (!r.output.empty() && r.toStdout)
        return "-o and --stdout together";
    return {};
}

// ---- help ------------------------------------------------------------------------------

std::string Usage(const Utility &u) {
    std::string head = "vantor " + WithOperand(u);
    if (u.resourceId == IDD_RENUMBER)
        head += " [--start N] [--increment N] [--digits N] [--limit N] [--number-all]";
    else if (u.resourceId != kStrip)
        head += " --axes LETTERS [--precision N]";
    return head + " [--rows FIRST-LAST] [-o OUT | --stdout] [--quiet] [--strip-nulls] FILE...";
}

std::string Line(const std::string &option, const std::string &text) {
    std::string line = "  " + option;
    line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
    return line + text + "\n";
}

std::string UtilityHelp(const Utility &u) {
    std::string text = "Usage: " + Usage(u) + "\n" + std::string(1, ' ') + u.summary + ".\n\n";
    const int id = u.resourceId;
    if (HasFactorField(id)) {
        const ControlTemplate *f = FieldTemplate(id, IDC_FACTOR);
        text +=
            Line(u.operand, "a decimal number: " + Describe(ParseControlString(f->controlString)));
    }
    for (const FieldOption &f : FieldOptions(id)) {
        const ControlTemplate *t = FieldTemplate(id, f.controlId);
        text += Line(std::string(f.option) + " N",
                     std::string(f.help) + "; " + Describe(ParseControlString(t->controlString)) +
                         (DefaultFieldText(id, f.controlId).empty()
                              ? std::string(" (default: the decimals each word has, more when the "
                                            "result needs them)")
                              : " (default " + DefaultFieldText(id, f.controlId) + ")"));
    }
    if (id == IDD_RENUMBER)
        text += Line("--number-all", "number blocks not numbered yet too (default: off)");
    else if (id != kStrip)
        text +=
            Line("--axes LETTERS", std::string("the letters to change, any order and case, of ") +
                                       DialogLetters(id) + " (needed)");
    for (const CommonOption &o : kCommonOptions)
        text += Line(o.option, std::string(o.help) + o.more);
    text +=
        "\nWithout -o or --stdout each file is rewritten in place through a new file beside it\n"
        "that takes its place once complete (permissions kept); a failure leaves it as it was.\n"
        "Exit code 0 when every file was processed, 2 when any failed or on a usage error.\n";
    return text;
}

// ---- the run ---------------------------------------------------------------------------

// A message of the store as one line.
std::string Flattened(std::string text) {
    for (char &c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// The progress bar on a terminal: percent of rows, file name, rows per second, a few times
// a second.
class Progress {
  public:
    Progress(std::FILE *err, bool shown) : err_(err), shown_(shown) {}

    void BeginFile(const std::string &name) {
        name_ = TitleOf(name);
        total_ = 0;
        Phase(StatusMessageText(static_cast<int>(ProgressPhase::Loading)));
    }
    void SetTotal(std::int64_t rows) { total_ = rows; }
    void Phase(const std::string &text) {
        phase_ = text;
        phaseStart_ = Clock::now();
        last_ = {};
    }
    void Row(std::int64_t row) {
        if (!shown_)
            return;
        auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        double seconds = std::chrono::duration<double>(now - phaseStart_).count();
        long perSecond = seconds > 0 ? static_cast<long>(row / seconds) : 0;
        std::string bar;
        if (total_ > 0) {
            int percent = static_cast<int>(std::min<std::int64_t>(100, row * 100 / total_));
            bar = "[" + std::string(static_cast<size_t>(percent / 5), '#') +
                  std::string(static_cast<size_t>(20 - percent / 5), '-') + "] " +
                  std::to_string(percent) + "%  ";
        }
        std::fprintf(err_, "\r%s%s  %s %lld rows, %ld rows/s\033[K", bar.c_str(), name_.c_str(),
                     phase_.c_str(), static_cast<long long>(row), perSecond);
        std::fflush(err_);
        drawn_ = true;
    }
    void Clear() {
        if (drawn_)
            std::fprintf(err_, "\r\033[K");
        drawn_ = false;
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::FILE *err_;
    bool shown_, drawn_ = false;
    std::string name_, phase_;
    std::int64_t total_ = 0;
    Clock::time_point phaseStart_, last_;
};

// What the store reports while a file is worked on: its failures kept for standard error,
// the phases and rows drawn as progress.
class BatchReports {
  public:
    explicit BatchReports(Progress &bar) : bar_(bar) {}

    // The progress hook of the store and the passes.
    vantor::Progress Hook() {
        vantor::Progress p;
        p.Context = this;
        p.Phase = [](void *self, ProgressPhase phase) {
            static_cast<BatchReports *>(self)->Phase(phase);
        };
        p.Row = [](void *self, std::int32_t row) { static_cast<BatchReports *>(self)->Row(row); };
        return p;
    }
    void Tell(const StoreMessage &m) {
        if (!m.Text.empty())
            messages.push_back(Flattened(m.Text));
    }
    std::vector<std::string> messages;

  private:
    void Phase(ProgressPhase phase) {
        if (phase == ProgressPhase::Ended)
            return;
        bar_.Phase(StatusMessageText(static_cast<int>(phase)));
        ++phases_;
        reported_ = false;
    }
    void Row(std::int32_t row) {
        if (!reported_)
            InterruptIfAsked();
        reported_ = true;
        bar_.Row(static_cast<std::int64_t>(row) + 1);
    }
    // For the tests of an interrupted run: VANTOR_INTERRUPT_IN_PHASE=K sends this process
    // Ctrl+C at the first row reported in its Kth phase (1: the load), and the run waits
    // there for the interrupt to end it, so the moment does not depend on the machine.
    void InterruptIfAsked() const {
        static const char *asked = std::getenv("VANTOR_INTERRUPT_IN_PHASE");
        if (asked == nullptr || std::atoi(asked) != phases_)
            return;
        // VANTOR_INTERRUPT_SIGNAL=9: killed there instead, as a run the user kills.
        static const char *signal = std::getenv("VANTOR_INTERRUPT_SIGNAL");
        ::kill(::getpid(), signal ? std::atoi(signal) : SIGINT);
        for (;;)
            ::pause();
    }
    Progress &bar_;
    int phases_ = 0;
    bool reported_ = false;
};

// The store's notices go to the run that is going on.
BatchReports *noticesTo = nullptr;

// The store's files through a seam that knows every file it made, so that an interrupt can
// remove them: temporary files beside a file being saved, and those in the work directory.
class TrackingIo : public FileIo {
  public:
    // Each temporary file made is also written, a path a line, to `record` (the run's lock
    // file), so that a later run can remove what this one left if it is killed.
    void RecordInto(int record) { record_ = record; }
    int Open(const std::string &path, int flags, mode_t mode) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return FileIo::Open(path, flags, mode);
    }
    std::string MakeTemp(const std::string &dir, const std::string &prefix) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        std::string path = FileIo::MakeTemp(dir, prefix);
        if (!path.empty())
            Made(path);
        return path;
    }
    int MakeTempFile(const std::string &dir, const std::string &prefix,
                     std::string *path) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        int fd = FileIo::MakeTempFile(dir, prefix, path);
        if (fd >= 0)
            Made(*path);
        return fd;
    }
    int MakeTempFileAt(int dir, const std::string &dirPath, const std::string &prefix,
                       std::string *path) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        int fd = FileIo::MakeTempFileAt(dir, dirPath, prefix, path);
        if (fd >= 0)
            Made(*path);
        return fd;
    }
    int Rename(const std::string &from, const std::string &to) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        int result = FileIo::Rename(from, to);
        if (result == 0)
            made_.erase(from);
        return result;
    }
    int RenameAt(int dir, const std::string &from, const std::string &to) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        int result = FileIo::RenameAt(dir, from, to);
        if (result == 0)
            made_.erase(from);
        return result;
    }
    int Unlink(const std::string &path) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        made_.erase(path);
        return FileIo::Unlink(path);
    }
    int UnlinkAt(int dir, const std::string &path) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        made_.erase(path);
        return FileIo::UnlinkAt(dir, path);
    }
    // Stops every later open, making or renaming of a file, for good: the interrupt's
    // clean-up then sees the last files there will be.
    void Freeze() { mutex_.lock(); }
    // Removes what is left of them; the files being saved are left as they were.
    void RemoveAll() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const std::string &path : made_)
            ::unlink(path.c_str());
        made_.clear();
    }

  private:
    void Made(const std::string &path) {
        if (made_.insert(path).second && record_ >= 0 && path.find('\n') == std::string::npos) {
            std::string line = path + "\n";
            (void)!::write(record_, line.data(), line.size());
        }
    }
    std::recursive_mutex mutex_; // MakeTemp makes its file through MakeTempFile
    std::set<std::string> made_;
    int record_ = -1;
};

constexpr const char *kRunLock = "run.lock";

// Takes the run's lock in its work directory: a file locked for as long as the process lives
// (the lock goes with the process, however it ends), made under another name and put in place
// locked, so that no later run ever finds it unlocked while this one runs. -1 when it fails.
int LockRunDirectory(const std::string &workDir) {
    std::string made = JoinPath(workDir, std::string(kRunLock) + ".new");
    int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX) != 0 ||
        ::rename(made.c_str(), JoinPath(workDir, kRunLock).c_str()) != 0) {
        ::close(fd);
        ::unlink(made.c_str());
        return -1;
    }
    return fd;
}

void RemoveDirectory(const std::string &dir) {
    // The names first: a directory read while its entries go may skip some.
    std::vector<std::string> names;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *entry = ::readdir(d)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(JoinPath(dir, name));
        }
        ::closedir(d);
    }
    for (const std::string &path : names)
        ::unlink(path.c_str());
    ::rmdir(dir.c_str());
}

// A directory of this run's own for the store's work files.
void RemoveEndedRunsNow() {
    std::string root = SafeTemporaryRoot();
    if (root.empty())
        return;
    const std::string prefix = TitleOf(UserTemporaryDirectory(root)) + "-batch-";
    std::vector<std::string> dirs;
    if (DIR *d = ::opendir(root.c_str())) {
        while (dirent *e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
                dirs.push_back(JoinPath(root, name));
        }
        ::closedir(d);
    }
    for (const std::string &dir : dirs) {
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (dfd < 0)
            continue;
        // Only a directory of ours that only we can open; the run that made it is gone when
        // its lock can be taken.
        int lock = -1;
        if (::fstat(dfd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700)
            lock = ::openat(dfd, kRunLock, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dfd);
        if (lock < 0)
            continue; // a run that is starting, or not one of these
        if (::fstat(lock, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        // The temporary files it made beside the files it saved: ours, of a save's name.
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(lock, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string path = text.substr(at, end - at);
            if (path.empty() || path[0] != '/')
                continue;
            struct stat file;
            if (::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
                file.st_uid == ::geteuid())
                ::unlink(path.c_str());
        }
        RemoveDirectory(dir);
        ::close(lock);
    }
}

std::string MakeRunDirectory() {
    // Not in a root where another user could rename it away and put theirs in its place.
    std::string root = SafeTemporaryRoot();
    if (root.empty()) {
        errno = EACCES;
        return std::string();
    }
    std::string pattern = UserTemporaryDirectory(root) + "-batch-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? buffer.data() : std::string();
}

class Run {
  public:
    Run(const Request &r, std::FILE *out, std::FILE *err, const std::string &workDir)
        : r_(r), out_(out), err_(err), progress_(err, !r.quiet && ::isatty(::fileno(err))),
          reports_(progress_), workDir_(workDir) {}

    int All() {
        SetPlatform(&ui_);
        noticesTo = &reports_;
        SetStoreNoticeHook(
            [](const StoreNotice &notice) { noticesTo->Tell(NoticeMessage(notice)); });
        int failed = 0;
        for (const std::string &file : r_.files)
            failed += OneFile(file) ? 0 : 1;
        CloseStore();
        SetStoreNoticeHook(nullptr);
        noticesTo = nullptr;
        SetPlatform(nullptr);
        return failed == 0 ? 0 : 2;
    }

  private:
    void Fail(const std::string &file, const std::string &why) {
        progress_.Clear();
        std::fprintf(err_, "vantor: %s: %s\n", file.c_str(), why.c_str());
    }
    bool FailWithMessages(const std::string &file, const std::string &otherwise) {
        if (reports_.messages.empty())
            Fail(file, otherwise);
        for (const std::string &m : reports_.messages) {
            progress_.Clear();
            std::fprintf(err_, "vantor: %s\n", m.c_str());
        }
        reports_.messages.clear();
        return false;
    }
    // A failed store operation: its message, after what the store reported before it.
    bool FailWith(const std::string &file, const StoreMessage &message,
                  const std::string &otherwise) {
        reports_.Tell(message);
        return FailWithMessages(file, otherwise);
    }

    // Loads path: stripNulls, the answer to the NUL question (true: strip; false: nothing
    // is loaded). Returns whether the file holds NULs.
    bool LoadAnswering(const std::string &path, bool stripNulls, Status *loaded) {
        bool hasNulls = false;
        LoadOptions options;
        options.AskAboutNulls = [&](const std::string &) {
            hasNulls = true;
            return stripNulls ? NulAnswer::Strip : NulAnswer::Cancel;
        };
        options.Note = [this](const Status &note) { reports_.Tell(LoadNoteMessage(note)); };
        options.progress = reports_.Hook();
        ChooseCurrentFile(path);
        FindCurrentFileDir();
        *loaded = LoadFile(options);
        return hasNulls;
    }

    // Loads path; with NUL bytes, refused unless --strip-nulls, and then stripped in a copy
    // of our own so that the file itself stays as it is until the result replaces it.
    bool Load(const std::string &file, const std::string &path) {
        Status loaded;
        if (LoadAnswering(path, false, &loaded)) {
            if (!r_.stripNulls) {
                Fail(file, "it has NUL bytes; it is left as it is (--strip-nulls takes them out)");
                return false;
            }
            std::string copy = JoinPath(workDir_, Store.InstanceTag + "nul");
            if (!CopyFile(path, copy)) {
                Fail(file,
                     std::string("no copy for stripping the NUL bytes: ") + std::strerror(errno));
                return false;
            }
            LoadAnswering(copy, true, &loaded);
        }
        if (!Store.FileOpen)
            return FailWith(file, NotOpenedMessage(loaded), "not opened");
        reports_.messages.clear(); // "opened view-only" does not concern a copy to elsewhere
        return true;
    }

    static bool CopyFile(const std::string &from, const std::string &to) {
        int in = Io().Open(from, O_RDONLY);
        if (in < 0)
            return false;
        int outFd = OpenNewWorkFile(to, O_WRONLY);
        struct stat st;
        std::uint64_t at = 0;
        bool ok = outFd >= 0 && ::fstat(in, &st) == 0 &&
                  CopyBytes(in, 0, static_cast<std::uint64_t>(st.st_size), outFd, &at);
        if (outFd >= 0)
            ok = Io().Close(outFd) == 0 && ok;
        Io().Close(in);
        return ok;
    }

    bool Range(const std::string &file, RowRange *range) {
        range->first = 0;
        range->end = Store.LastRow;
        if (r_.firstRow == 0)
            return true;
        if (r_.firstRow - 1 > Store.LastRow) {
            Fail(file, "--rows " + std::to_string(r_.firstRow) + "-" + std::to_string(r_.lastRow) +
                           ": the file has " + std::to_string(Store.LastRow + 1) + " rows");
            return false;
        }
        range->first = r_.firstRow - 1;
        range->end = std::min<std::int32_t>(r_.lastRow, Store.LastRow + 1);
        return true;
    }

    // The pass; false when it refuses the program (told on err).
    bool Pass(const std::string &file, const std::string &path, const RowRange &range,
              int *leftUnchanged) {
        const int id = r_.utility->resourceId;
        const vantor::Progress progress = reports_.Hook();
        *leftUnchanged = 0;
        const Dialect dialect = r_.dialect ? *r_.dialect : FileDialect(path);
        if (id == kStrip || id == IDD_RENUMBER) {
            JumpTargetReport jumps;
            if (id == kStrip) {
                *leftUnchanged = StripLineNumbers(range, progress, dialect, &jumps);
            } else if (dialect == Dialect::Heidenhain) {
                Fail(file, RefusedDialectText(file, dialect));
                return false;
            } else {
                *leftUnchanged = RunRenumberPass(ReadRenumberFields(r_.fields, r_.numberAll), range,
                                                 progress, dialect, &jumps);
            }
            const std::string targets = JumpTargetText(jumps);
            progress_.Clear();
            if (!r_.quiet && !targets.empty())
                std::fprintf(err_, "%s: %s\n", file.c_str(), targets.c_str());
            return true;
        }
        ValueInput input = ReadValueFields(id, r_.fields, r_.axes);
        input.dialect = dialect;
        const ValuePassSummary summary = RunValuePass(id, input, range, progress);
        progress_.Clear(); // the summary tells the rows too long
        if (summary.refused) {
            Fail(file, RefusedDialectText(file, input.dialect));
            return false;
        }
        if (!r_.quiet)
            std::fprintf(err_, "%s: %s\n", file.c_str(), ValuePassSummaryText(summary).c_str());
        return true;
    }

    bool Write(const std::string &file, const std::string &path) {
        if (r_.toStdout)
            return WriteToStdout(file);
        Status saved;
        if (!r_.output.empty()) {
            saved = CheckOutputPath(AbsolutePath(r_.output));
            if (saved)
                saved = SaveFileAs(AbsolutePath(r_.output));
            return saved || FailWith(file, NotSavedInRunMessage(saved), "not written");
        }
        if (Store.CurrentFile != path) { // the stripped copy takes the file's place
            saved = SaveFileAs(path);
            return saved || FailWith(file, NotSavedInRunMessage(saved), "not saved");
        }
        if (!Store.Modified)
            return true; // nothing changed: the file stays as it is
        saved = SaveFile(reports_.Hook());
        return saved || FailWith(file, NotSavedInRunMessage(saved), "not saved");
    }

    bool WriteToStdout(const std::string &file) {
        std::string copy;
        Status written = SaveWorkingCopy(&copy, reports_.Hook());
        if (!written)
            return FailWith(file, WorkingCopyMessage(written), "not written");
        int in = Io().Open(copy, O_RDONLY);
        bool ok = in >= 0;
        std::vector<char> buffer(1 << 20);
        std::fflush(out_);
        while (ok) {
            ssize_t n =
                RetryInterrupted([&] { return Io().Read(in, buffer.data(), buffer.size()); });
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out_) ==
                 static_cast<size_t>(n);
        }
        ok = std::fflush(out_) == 0 && ok;
        if (in >= 0)
            Io().Close(in);
        Io().Unlink(copy);
        if (!ok)
            Fail(file, std::string("standard output: ") + std::strerror(errno));
        return ok;
    }

    bool OneFile(const std::string &file) {
        const std::string path = AbsolutePath(file);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            Fail(file, std::strerror(errno));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            Fail(file, "it is not a regular file");
            return false;
        }
        bool inPlace = r_.output.empty() && !r_.toStdout;
        if (inPlace && ::access(path.c_str(), W_OK) != 0) {
            Fail(file, std::string("not changed: ") + std::strerror(errno));
            return false;
        }
        progress_.BeginFile(file);
        CloseStore();
        ClearModified();
        if (!Load(file, path))
            return false;
        progress_.SetTotal(Store.LastRow + 1);
        RowRange range;
        if (!Range(file, &range))
            return false;
        int leftUnchanged = 0;
        if (!Pass(file, path, range, &leftUnchanged)) {
            CloseStore();
            return false;
        }
        bool ok = Write(file, path);
        progress_.Clear();
        if (leftUnchanged > 0)
            std::fprintf(err_, "%s: %d rows left unchanged: too long\n", file.c_str(),
                         leftUnchanged);
        CloseStore();
        return ok;
    }

    const Request &r_;
    std::FILE *out_, *err_;
    Progress progress_;
    BatchReports reports_;
    HeadlessPlatform ui_;
    std::string workDir_;
};

// Ctrl+C, SIGTERM and SIGHUP: this run's own files go, and the process ends at once; a file
// being rewritten keeps its old content (its new text was not yet in its place).
void WatchInterrupts(TrackingIo *io, const std::string &workDir) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, io, workDir] {
        int signal = 0;
        sigwait(&set, &signal);
        io->Freeze();
        io->RemoveAll();
        RemoveDirectory(workDir);
        const char text[] = "\nvantor: interrupted; the files not yet finished are as they were\n";
        (void)!::write(2, text, sizeof text - 1);
        ::_exit(128 + signal);
    }).detach();
}

} // namespace

void RemoveEndedRuns() { RemoveEndedRunsNow(); }

bool IsUtilityCommand(const std::vector<std::string> &args) {
    return !args.empty() && FindUtility(args[0]) != nullptr;
}

std::string UtilitiesHelp() {
    std::string text = "NC utilities over many files, without a window (vantor --renumber --help"
                       " and so on\nfor each one's options with their limits and defaults):\n";
    for (const Utility &u : kUtilities)
        text += Line(WithOperand(u), u.summary);
    text += "Their options:\n";
    for (const FieldOption &f : kRenumberFields)
        text += Line(std::string(f.option) + " N", std::string("--renumber: ") + f.help);
    text += Line("--number-all", "--renumber: number blocks not numbered yet too");
    text += Line("--axes LETTERS", "the letters whose words change (shift, scale, conversions)");
    text +=
        Line("--precision N", std::string("shift, scale, conversions: ") + kValueFields[0].help);
    for (const CommonOption &o : kCommonOptions)
        text += Line(o.option, o.help);
    return text;
}

int RunUtilityCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err,
                      bool handleInterrupts) {
    Request request;
    std::string error = Parse(args, request);
    if (!error.empty()) {
        std::fprintf(err, "vantor: %s\n%s\n", error.c_str(), Usage(*request.utility).c_str());
        return 2;
    }
    if (request.help) {
        std::fputs(UtilityHelp(*request.utility).c_str(), out);
        return 0;
    }
    if (!request.output.empty()) {
        // -o naming the input (by another name or a link too) would rewrite the input.
        struct stat input {
        }, output{};
        if (::stat(request.files[0].c_str(), &input) == 0 &&
            ::stat(request.output.c_str(), &output) == 0 && input.st_dev == output.st_dev &&
            input.st_ino == output.st_ino) {
            std::fprintf(err,
                         "vantor: -o %s is the input file: give another output file, or leave -o "
                         "out to change the file in place\n",
                         request.output.c_str());
            return 2;
        }
    }
    // Nothing of a running editor is touched: no settings, no home directory, no socket;
    // the work files go to a directory of this run's own.
    ResetAllState();
    RemoveEndedRuns(); // what killed runs left
    std::string workDir = MakeRunDirectory();
    if (workDir.empty()) {
        std::fprintf(err, "vantor: no work directory under %s: %s\n", TemporaryRoot().c_str(),
                     std::strerror(errno));
        return 2;
    }
    UseWorkDirectory(workDir, MakeInstanceTag());
    static TrackingIo io; // the interrupt watcher may use it until the process ends
    int lock = LockRunDirectory(workDir);
    io.RecordInto(lock);
    SetFileIo(&io);
    if (handleInterrupts)
        WatchInterrupts(&io, workDir);
    int code = Run(request, out, err, workDir).All();
    io.RemoveAll();
    io.RecordInto(-1);
    RemoveDirectory(workDir);
    if (lock >= 0)
        ::close(lock);
    SetFileIo(nullptr);
    ResetAllState();
    return code;
}

} // namespace vantor
