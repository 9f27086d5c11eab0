// Where the program's own files are: the help document, the sample programs and the sample
// colour table, installed under PREFIX/share/vantor beside PREFIX/bin/vantor. Found from
// where the running program is, so an installed tree works wherever it was unpacked.
#pragma once

#include <string>

namespace vantor {

// PREFIX/share/vantor of the running program, or empty when it does not run from an
// installed tree (a build folder).
std::string ProgramDataDir();
// The same for a program in the folder programDir.
std::string ProgramDataDirFor(const std::string &programDir);

// The help document shipped with the program, or empty when only the one built into the
// program is there.
std::string ShippedHelpDocument();

// The lines of --help that say where those files are.
std::string ProgramFilesHelp();

} // namespace vantor
