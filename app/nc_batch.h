// The NC utilities from the command line, over many files, without a window:
//   vantor --renumber|--strip|--shift V|--scale F|--abs-to-inc|--inc-to-abs [options] FILE...
// Each file goes through the same reading of the dialog fields, the same pass and the same
// store as the dialogs, so a file processed here is byte for byte the file the dialog saves.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vantor {

// Whether the command line asks for one of the utilities (its first word names one).
bool IsUtilityCommand(const std::vector<std::string> &args);

// Runs it: results on out (--stdout), messages on err naming the file, a progress bar on err
// when it is a terminal. Exit code 0 when every file was processed, 2 for a usage error
// (nothing touched) or any file that failed. With handleInterrupts, Ctrl+C (and SIGTERM,
// SIGHUP) removes this run's own files and ends with 130; the file being written is left
// as it was.
int RunUtilityCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err,
                      bool handleInterrupts = false);

// Removes what runs that ended without cleaning up (killed) left: their work directories
// under the temporary root and the temporary files they made beside the files they saved.
// Only this user's, and only of a run whose lock no process holds any more.
void RemoveEndedRuns();
// The lines of `vantor --help` about the utilities.
std::string UtilitiesHelp();

} // namespace vantor
