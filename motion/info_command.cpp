#include "motion/info_command.h"

#include "motion/motion.h"
#include "ncreader/nc_reader.h"

#include <optional>
#include <sys/stat.h>

namespace vantor {

Status OpenProgramFile(FileRowSource &source, const std::string &file, std::optional<Dialect> named,
                       Dialect &dialect) {
    Status s = source.Open(file);
    struct stat st {};
    if (s.ok() && ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        s = Status::Failure(Status::Kind::Read, file, "is a directory");
    dialect = kDefaultDialect;
    if (!s.ok())
        return s;
    if (named) {
        dialect = *named;
        return s;
    }
    // The first rows, for the dialect; then the stream starts again.
    std::vector<std::string> rows;
    std::string_view row;
    while (rows.size() < size_t(kDialectDetectRows) && source.NextRow(row))
        rows.emplace_back(row);
    std::vector<std::string_view> views(rows.begin(), rows.end());
    dialect = DetectDialect(file, views);
    s = source.Failure();
    source.Seek(0);
    return s;
}

std::string InfoCommandUsage() {
    return "vantor --info FILE [--dialect NAME] [--machine FILE] [--json]";
}

namespace {

std::string StatusText(const Status &st) {
    std::string s = st.Path.empty() ? std::string() : st.Path + ": ";
    switch (st.What) {
    case Status::Kind::Open:
        s += "cannot open: ";
        break;
    case Status::Kind::Read:
        s += "cannot read: ";
        break;
    default:
        break;
    }
    return s + st.Reason;
}

} // namespace

int RunInfoCommand(const std::vector<std::string> &args, const std::string &homeProfile,
                   std::ostream &out, std::ostream &err) {
    std::string file, machine, dialectName;
    bool json = false, help = false;
    std::string error;
    for (size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string &a = args[i];
        if (a == "--json")
            json = true;
        else if (a == "--help")
            help = true;
        else if (a == "--dialect" || a == "--machine") {
            if (i + 1 >= args.size())
                error = a + " needs a value";
            else
                (a == "--dialect" ? dialectName : machine) = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
            error = "unknown option " + a;
        else if (file.empty())
            file = a;
        else
            error = "one file is needed";
    }
    if (help) {
        out << "Usage: " << InfoCommandUsage() << "\n";
        return 0;
    }
    if (error.empty() && file.empty())
        error = "a file is needed";
    std::optional<Dialect> named;
    if (error.empty() && !dialectName.empty() && !(named = DialectNamed(dialectName)))
        error = "unknown dialect " + dialectName;
    if (!error.empty()) {
        err << "vantor --info: " << error << "\nUsage: " << InfoCommandUsage() << "\n";
        return 2;
    }
    MachineProfile profile;
    struct stat st {};
    std::string profilePath = !machine.empty() ? machine : homeProfile;
    if (!machine.empty() || (!homeProfile.empty() && ::stat(homeProfile.c_str(), &st) == 0)) {
        Status ps = ReadMachineProfile(profilePath, profile);
        if (!ps) {
            err << "vantor --info: " << StatusText(ps) << "\n";
            return 2;
        }
    }
    FileRowSource source;
    Dialect dialect = kDefaultDialect;
    Status s = OpenProgramFile(source, file, named, dialect);
    MotionFigures figures;
    if (s.ok())
        s = RunMotion(source, dialect, profile, figures);
    if (!s) {
        err << "vantor --info: " << StatusText(s) << "\n";
        return 2;
    }
    out << (json ? InfoJson(file, figures) : InfoText(file, figures));
    return figures.Problems.empty() ? 0 : 1;
}

} // namespace vantor
