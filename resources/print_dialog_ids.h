// Control ids of the Print Compare Results dialog (2100).
#pragma once

namespace vantor {

enum : int {
    IDC_PRINT_PRINTER = 202,          // the printer's name
    IDC_PRINT_ALL = 102,              // radio "All"
    IDC_PRINT_DIFFERENCES_ONLY = 103, // radio "Differences Only"
};

} // namespace vantor
