// The machine a program's time and travel are figured for: rates, accelerations, home and
// limits, work offsets. A small text file (motion/FORMATS.md); every value has a default.
#pragma once

#include "base/status.h"

#include <string>

namespace vantor {

// The axes the interpreter moves, in this order: X Y Z A B C.
constexpr int kAxisCount = 6;
constexpr char kAxisLetters[kAxisCount + 1] = "XYZABC";
int AxisIndex(char letter);

// The profile's file name in the editor's home directory.
constexpr const char *kMachineProfileName = "MACHINE.INI"; // -1 for a letter that is no axis

// Lengths in mm, angles in degrees, rates per minute, accelerations per second squared.
struct MachineProfile {
    double RapidRate = 10000;        // mm/min along the path of a rapid move
    double MaxRate[kAxisCount];      // per axis, mm/min (deg/min)
    double Acceleration[kAxisCount]; // per axis, mm/s^2 (deg/s^2)
    double JunctionDeviation = 0.01; // mm: the corner rule of the look-ahead planner
    double ToolChangeSeconds = 5;    // one M6
    double Home[kAxisCount] = {};    // G28, and where the program starts (machine)
    double Home2[kAxisCount] = {};   // G30
    double TravelMin[kAxisCount], TravelMax[kAxisCount]; // machine coordinates
    double WorkOffset[6][kAxisCount] = {};               // G54 .. G59
    double PeckRetract = 0.5;                            // mm: G73's retract and G83's clearance
    // 1: a lathe (G18 at the start, X words in diameter, G98/G99 feed per minute/revolution);
    // 0: a mill; -1: read off the program (LinuxCNC G7/G8, a fanuc G96).
    double Lathe = -1;
    MachineProfile();
};

// The profile's text as WriteMachineProfile writes it (every key, with comments).
std::string MachineProfileText(const MachineProfile &profile);
// Reads `path` over the defaults. A key the reader does not know, or a value that is no
// number, is a failure naming its line.
Status ReadMachineProfile(const std::string &path, MachineProfile &profile);
Status WriteMachineProfile(const std::string &path, const MachineProfile &profile);
// Reads `path`, or writes the defaults there first when it does not exist.
Status LoadOrCreateMachineProfile(const std::string &path, MachineProfile &profile);

} // namespace vantor
