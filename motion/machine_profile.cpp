#include "motion/machine_profile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace vantor {

int AxisIndex(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    for (int a = 0; a < kAxisCount; ++a)
        if (kAxisLetters[a] == letter)
            return a;
    return -1;
}

MachineProfile::MachineProfile() {
    for (int a = 0; a < kAxisCount; ++a) {
        bool linear = a < 3;
        MaxRate[a] = linear ? 10000 : 7200;
        Acceleration[a] = linear ? 500 : 3600;
        // Until the user gives the machine's travel, only a value far off any machine trips.
        TravelMin[a] = linear ? -10000 : -1e9;
        TravelMax[a] = linear ? 10000 : 1e9;
    }
}

namespace {

struct AxisKey {
    const char *name;
    double MachineProfile::*scalar;
    double (MachineProfile::*axes)[kAxisCount];
};

const AxisKey kScalarKeys[] = {
    {"rapid_rate", &MachineProfile::RapidRate, nullptr},
    {"junction_deviation", &MachineProfile::JunctionDeviation, nullptr},
    {"tool_change_s", &MachineProfile::ToolChangeSeconds, nullptr},
    {"peck_retract", &MachineProfile::PeckRetract, nullptr},
    {"lathe", &MachineProfile::Lathe, nullptr},
    {"max_rate", nullptr, &MachineProfile::MaxRate},
    {"acceleration", nullptr, &MachineProfile::Acceleration},
    {"home", nullptr, &MachineProfile::Home},
    {"home2", nullptr, &MachineProfile::Home2},
    {"travel_min", nullptr, &MachineProfile::TravelMin},
    {"travel_max", nullptr, &MachineProfile::TravelMax},
};

std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value of `key` in the profile, or null.
double *Field(MachineProfile &p, std::string_view key) {
    std::string_view base = key;
    int axis = -1;
    size_t dot = key.find('.');
    if (dot != key.npos) {
        if (dot + 2 != key.size() || (axis = AxisIndex(key[dot + 1])) < 0)
            return nullptr;
        base = key.substr(0, dot);
    }
    if (base.size() == 3 && base[0] == 'G' && base[1] == '5' && base[2] >= '4' && base[2] <= '9')
        return axis < 0 ? nullptr : &p.WorkOffset[base[2] - '4'][axis];
    for (const AxisKey &k : kScalarKeys) {
        if (base != k.name)
            continue;
        if (k.scalar)
            return axis < 0 ? &(p.*k.scalar) : nullptr;
        return axis < 0 ? nullptr : &(p.*k.axes)[axis];
    }
    return nullptr;
}

} // namespace

std::string MachineProfileText(const MachineProfile &p) {
    std::ostringstream out;
    out << "# Machine profile of the program figures: lengths in mm, angles in degrees,\n"
           "# rates per minute, accelerations per second squared, times in seconds.\n";
    for (const AxisKey &k : kScalarKeys) {
        if (k.scalar) {
            out << k.name << " = " << Number(p.*k.scalar) << "\n";
            continue;
        }
        for (int a = 0; a < kAxisCount; ++a)
            out << k.name << "." << kAxisLetters[a] << " = " << Number((p.*k.axes)[a]) << "\n";
    }
    for (int g = 0; g < 6; ++g)
        for (int a = 0; a < kAxisCount; ++a)
            out << "G5" << char('4' + g) << "." << kAxisLetters[a] << " = "
                << Number(p.WorkOffset[g][a]) << "\n";
    return out.str();
}

Status ReadMachineProfile(const std::string &path, MachineProfile &profile) {
    std::ifstream in(path);
    if (!in)
        return Status::FromErrno(Status::Kind::Open, path, errno);
    MachineProfile p = profile;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string_view s = Trim(line);
        if (s.empty() || s[0] == '#')
            continue;
        size_t eq = s.find('=');
        std::string where = "line " + std::to_string(number) + ": ";
        if (eq == s.npos)
            return Status::Failure(Status::Kind::Read, path, where + "no \"=\"");
        std::string_view key = Trim(s.substr(0, eq)), value = Trim(s.substr(eq + 1));
        double *field = Field(p, key);
        if (!field)
            return Status::Failure(Status::Kind::Read, path,
                                   where + "unknown key " + std::string(key));
        double v = 0;
        if (!value.empty() && value[0] == '+')
            value.remove_prefix(1);
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || end != value.data() + value.size())
            return Status::Failure(Status::Kind::Read, path,
                                   where + "the value of " + std::string(key) + " is no number");
        *field = v;
    }
    if (in.bad())
        return Status::FromErrno(Status::Kind::Read, path, errno);
    profile = p;
    return Status::Ok();
}

Status WriteMachineProfile(const std::string &path, const MachineProfile &profile) {
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return Status::FromErrno(Status::Kind::Open, path, errno);
    out << MachineProfileText(profile);
    out.close();
    if (!out)
        return Status::FromErrno(Status::Kind::Write, path, errno);
    return Status::Ok();
}

Status LoadOrCreateMachineProfile(const std::string &path, MachineProfile &profile) {
    std::ifstream probe(path);
    if (!probe)
        return WriteMachineProfile(path, profile);
    return ReadMachineProfile(path, profile);
}

} // namespace vantor
