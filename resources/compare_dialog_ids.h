// Control ids of the compare dialogs: COMPARE FILES (1900) and Compare Results (2000).
#pragma once

namespace vantor {

enum : int {
    // COMPARE FILES
    IDC_COMPARE_LOOK_AHEAD = 101, // "Lines to Look Ahead :"
    IDC_COMPARE_MATCHES = 102,    // the four counters
    IDC_COMPARE_MODS = 103,
    IDC_COMPARE_INSERTS = 104,
    IDC_COMPARE_DELETES = 105,
    IDC_COMPARE_IGNORE_SPACES = 106, // "Ignore Spaces"
    IDC_COMPARE_FEWEST = 107,        // "Fewest changes": on, the look-ahead is not used
    IDC_COMPARE_START = 1,           // "Compare"
    IDC_COMPARE_STOP = 2,            // "Stop"

    // Compare Results
    IDC_RESULTS_FILE1 = 108,       // the name of file 1 over the pane's left half
    IDC_RESULTS_FILE2 = 109,       // the name of file 2 over its right half
    IDC_RESULTS_DIFFS = 159,       // "Diffs." between them
    IDC_RESULTS_PANE = 127,        // one result line per row
    IDC_RESULTS_SCROLL = 110,      // the pane's scroll bar, counting pages
    IDC_RESULTS_LEFT_LABEL = 120,  // " Left (current file)"
    IDC_RESULTS_LEFT = 105,        // the selected record's line of file 1
    IDC_RESULTS_RIGHT_LABEL = 123, // "Right (original file)"
    IDC_RESULTS_RIGHT = 106,       // its line of file 2
    IDC_RESULTS_SEARCH_FWD = 102,  // "SEARCH FWD"
    IDC_RESULTS_SEARCH_REV = 103,  // "SEARCH REV"
    IDC_RESULTS_PRINT = 104,       // "PRINT RESULTS"
    IDC_RESULTS_EXIT = 2,          // "EXIT"
    IDC_RESULTS_COUNTERS = 160,    // the counters of the compare
    IDC_RESULTS_MESSAGE = 161,     // "Searching...", "NO FURTHER DIFFERENCES"
    IDC_RESULTS_MAP = 162,         // where in the files the differences lie; a click goes there
};

} // namespace vantor
