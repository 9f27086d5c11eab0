// The editor's commands, one row each. Every layer that needs them defines the three row
// macros, includes this file and undefines them again (no include guard for that reason):
// resources/ makes from the rows the command ids, the menu, the accelerator table and the
// help strings; app/ makes the dispatch and the menu state. A new command is one row here.
//
// VANTOR_MENU(popup, text, helpId, help)
//     A popup of the menu bar, in the order of the bar: its name for the rows below, its
//     title with the mnemonic ('&'), the string id of its help text and that text.
// VANTOR_COMMAND(name, id, popup, text, keys, start, enabled, handler, help)
//     name, id   the command id (IDM_...) and its number, as a macro file records it
//     popup      the popup it stands in, in the order of the rows; NoMenu: no menu item
//     text       the menu text with its mnemonic ('&') and the accelerator shown after "\t"
//     keys       VANTOR_KEYS(...) of the accelerators that give the command (PlainKey,
//                CtrlKey, ShiftKey, CtrlShiftKey of a virtual key)
//     start      the item's state before the menu state is first set: Plain, Checked, Greyed
//     enabled    when app/ enables the item (EnabledWhen in app/main_window.cpp)
//     handler    the function of app/ that runs the command: void(WindowId)
//     help       the item's help text in the status line
// VANTOR_SEPARATOR(popup)
//     A line between items.
//
// The string texts are the editor's own and stand as they are, misspellings included.

// clang-format off
VANTOR_MENU(File, "&File", 1401, "File operations")
VANTOR_MENU(Edit, "&Edit", 1402, "Edit operations")
VANTOR_MENU(View, "&View", 1403, "View options")
VANTOR_MENU(NcUtils, "&NC Utils", 1404, "NC Utilities")
VANTOR_MENU(Macros, "&Macros", 1405, "Macro operations")
VANTOR_MENU(Help, "&Help", 1407, "Help Utilites")

VANTOR_COMMAND(IDM_OPEN, 1001, File, "&Open...\tCtrl+O", VANTOR_KEYS(CtrlKey('O')),
               Plain, Always, CommandOpen, "Open an exsiting file")
VANTOR_COMMAND(IDM_CLOSE, 1035, File, "&Close", VANTOR_KEYS(),
               Plain, FileOpenUnlessViewOnly, CommandClose, "Close the active file")
VANTOR_COMMAND(IDM_SAVE, 1002, File, "&Save...\tCtrl+S", VANTOR_KEYS(CtrlKey('S')),
               Plain, Editable, CommandSave, "Save the active file")
VANTOR_COMMAND(IDM_SAVEAS, 1003, File, "Save &As...", VANTOR_KEYS(),
               Plain, Editable, CommandSaveAs, "Save the active file under a new name")
VANTOR_COMMAND(IDM_MERGE, 1004, File, "&Merge...", VANTOR_KEYS(),
               Plain, Editable, CommandMerge, "Merge a file into the active file")
VANTOR_SEPARATOR(File)
VANTOR_COMMAND(IDM_PRINT, 1005, File, "&Print", VANTOR_KEYS(),
               Plain, FileOpen, CommandPrint, "Print the active file")
VANTOR_COMMAND(IDM_COMPARE, 1006, File, "Compa&re\tF6", VANTOR_KEYS(PlainKey(VkFunction(6))),
               Plain, FileOpen, CommandCompare, "Compare the active file with another file")
VANTOR_SEPARATOR(File)
VANTOR_COMMAND(IDM_EXIT, 1007, File, "E&xit", VANTOR_KEYS(),
               Plain, Always, CommandExit, "Quit the editor")

// Undo and redo stand outside the range of the other commands and of the dialog resources.
VANTOR_COMMAND(IDM_UNDO, 3001, Edit, "&Undo\tCtrl+Z", VANTOR_KEYS(CtrlKey('Z')),
               Plain, UndoAvailable, CommandUndo, "Undo the last change")
VANTOR_COMMAND(IDM_REDO, 3002, Edit, "&Redo\tCtrl+Y", VANTOR_KEYS(CtrlKey('Y'), CtrlShiftKey('Z')),
               Plain, RedoAvailable, CommandRedo, "Redo the last undone change")
VANTOR_SEPARATOR(Edit)
VANTOR_COMMAND(IDM_CUT, 1008, Edit, "Cu&t\tCtrl+X", VANTOR_KEYS(CtrlKey('X'), ShiftKey(VK_DELETE)),
               Plain, BlockMarked, CommandCut, "Cut the marked block")
VANTOR_COMMAND(IDM_COPY, 1009, Edit, "&Copy\tCtrl+C", VANTOR_KEYS(CtrlKey('C'), CtrlKey(VK_INSERT)),
               Plain, BlockMarked, CommandCopy, "Copy the marked block")
VANTOR_COMMAND(IDM_PASTE, 1010, Edit, "&Paste\tCtrl+V", VANTOR_KEYS(CtrlKey('V'), ShiftKey(VK_INSERT)),
               Plain, BlockToPaste, CommandPaste, "Paste the cut or copied block")
VANTOR_COMMAND(IDM_DELETE, 1011, Edit, "&Delete\tDel", VANTOR_KEYS(PlainKey(VK_DELETE)),
               Plain, Editable, CommandDelete, "Delete the marked block")
VANTOR_SEPARATOR(Edit)
VANTOR_COMMAND(IDM_REPLACE, 1012, Edit, "Find and R&eplace...\tCtrl+H", VANTOR_KEYS(CtrlKey('H')),
               Plain, Editable, CommandReplace, "Find and replace a text pattern")
VANTOR_COMMAND(IDM_ROW_GOTO, 1013, Edit, "Move To Ro&w...", VANTOR_KEYS(),
               Plain, FileOpen, CommandRowGoto, "Move to a row of the file")
VANTOR_COMMAND(IDM_LINE_GOTO, 1014, Edit, "Move To &Line Number...", VANTOR_KEYS(),
               Plain, FileOpen, CommandLineGoto, "Move to a line number")
VANTOR_COMMAND(IDM_FIND, 1015, Edit, "&Find...\tCtrl+F", VANTOR_KEYS(CtrlKey('F')),
               Plain, FileOpen, CommandFind, "Find a text pattern")

VANTOR_COMMAND(IDM_COLORS, 1016, View, "&Set Colors...", VANTOR_KEYS(),
               Plain, Always, CommandSetColors, "Set environment colors")
VANTOR_COMMAND(IDM_ENABLE_COLORS, 1017, View, "&Enable Colors\tF3", VANTOR_KEYS(PlainKey(VkFunction(3))),
               Checked, FileOpen, CommandEnableColors, "Enable or disable colors")
VANTOR_COMMAND(IDM_COLOR_CHANGES, 1018, View, "Color Edit Changes \tF4", VANTOR_KEYS(PlainKey(VkFunction(4))),
               Plain, Editable, CommandColorChanges, "Show edited rows in the change color")
VANTOR_COMMAND(IDM_NC_MODE, 1019, View, "&NC Mode\tF7", VANTOR_KEYS(PlainKey(VkFunction(7))),
               Plain, Always, CommandNcMode, "Show NC words in columns")
VANTOR_COMMAND(IDM_UTF8_TEXT, 1052, View, "&UTF-8 Text", VANTOR_KEYS(),
               Checked, FileOpen, CommandUtf8Text, "Read the file's bytes as UTF-8 characters, or each byte as a Latin-1 character")
VANTOR_COMMAND(IDM_PROGRAM_INFO, 1050, View, "Program &Info...\tCtrl+I", VANTOR_KEYS(CtrlKey('I')),
               Plain, FileOpen, CommandProgramInfo, "Show what the program does: extents, lengths, times, tools and problems")
VANTOR_COMMAND(IDM_BACKPLOT, 1051, View, "&Backplot\tF9", VANTOR_KEYS(PlainKey(VkFunction(9))),
               Plain, Always, CommandBackplot, "Show or hide the toolpath beside the text")

VANTOR_COMMAND(IDM_RENUM, 1020, NcUtils, "&Renumber...", VANTOR_KEYS(),
               Plain, Editable, RunNcUtility<CommandRenumber>, "Renumber the active file")
VANTOR_COMMAND(IDM_STRIP, 1021, NcUtils, "Strip &Line Numbers", VANTOR_KEYS(),
               Plain, Editable, RunNcUtility<CommandStrip>, "Strip the line numbers from active file")
VANTOR_COMMAND(IDM_SHIFT, 1022, NcUtils, "&Shift...", VANTOR_KEYS(),
               Plain, Editable, RunNcUtility<CommandShift>, "Shift values in active file")
VANTOR_COMMAND(IDM_SCALE, 1023, NcUtils, "S&cale...", VANTOR_KEYS(),
               Plain, Editable, RunNcUtility<CommandScale>, "Scale values in active file")
VANTOR_COMMAND(IDM_INCR2ABS, 1024, NcUtils, "&Incremental to Absolute...", VANTOR_KEYS(),
               Plain, Editable, RunNcUtility<CommandIncrToAbs>, "Change to absolute values in active file")
VANTOR_COMMAND(IDM_ABS2INCR, 1025, NcUtils, "&Absolute to Incremental...", VANTOR_KEYS(),
               Plain, Editable, RunNcUtility<CommandAbsToIncr>, "Change to incremental values in active file")

VANTOR_COMMAND(IDM_PLAY_MACRO, 1026, Macros, "&Play...\tF8", VANTOR_KEYS(PlainKey(VkFunction(8))),
               Plain, MacroToPlay, RunMacroCommand<CommandPlayMacro>, "Play a recorded macro")
VANTOR_COMMAND(IDM_RECORD_MACRO, 1027, Macros, "&Record...", VANTOR_KEYS(),
               Plain, NotRecording, RunMacroCommand<CommandRecordMacro>, "Record a new macro")
VANTOR_COMMAND(IDM_END_RECORD, 1028, Macros, "&End Record", VANTOR_KEYS(),
               Greyed, Recording, RunMacroCommand<CommandEndRecord>, "End recording the macro")

VANTOR_COMMAND(IDM_HELP_CONTENTS, 1037, Help, "Help &Contents", VANTOR_KEYS(),
               Plain, Always, CommandHelpContents, "Show the help contents")
VANTOR_COMMAND(IDM_HELP_ON_HELP, 1039, Help, "&Help on Help", VANTOR_KEYS(),
               Plain, Always, CommandHelpOnHelp, "How to use help")
VANTOR_COMMAND(IDM_TECH_SUPPORT, 1040, Help, "&Technical Support", VANTOR_KEYS(),
               Plain, Always, CommandTechSupport, "How to reach technical support")
VANTOR_SEPARATOR(Help)
VANTOR_COMMAND(IDM_ABOUT, 1041, Help, "&About...", VANTOR_KEYS(),
               Plain, Always, CommandAbout, "Program version and information")

// Backspace with a block marked deletes the block: a command of its own, on no menu.
VANTOR_COMMAND(IDM_BACKSPACE, 1031, NoMenu, "", VANTOR_KEYS(PlainKey(VK_BACK)),
               Plain, Always, CommandBackspace, "")
// clang-format on
