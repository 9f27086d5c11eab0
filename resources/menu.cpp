// The menu "vantor", its accelerator table and the menu help strings.
#include "platform/messages.h"
#include "resources/resources.h"

#include <map>

namespace vantor {

const std::vector<MenuPopup> &MainMenu() {
    static const std::vector<MenuPopup> menu = {
        {"&File",
         1401,
         {{IDM_OPEN, "&Open...\tCtrl+O"},
          {IDM_CLOSE, "&Close"},
          {IDM_SAVE, "&Save..."},
          {IDM_SAVEAS, "Save &As..."},
          {IDM_MERGE, "&Merge..."},
          {0, ""},
          {IDM_PRINT, "&Print"},
          {IDM_COMPARE, "&Compare\tF6"},
          {0, ""},
          {IDM_EXIT, "E&xit"}}},
        {"&Edit",
         1402,
         {{IDM_UNDO, "&Undo\tCtrl+Z"},
          {IDM_REDO, "&Redo\tCtrl+Y"},
          {0, ""},
          {IDM_CUT, "Cu&t\tCtrl+X"},
          {IDM_COPY, "&Copy\tCtrl+C"},
          {IDM_PASTE, "&Paste\tCtrl+V"},
          {IDM_DELETE, "&Delete\tDel"},
          {0, ""},
          {IDM_REPLACE, "&Find and Replace...\tCtrl+H"},
          {IDM_ROW_GOTO, "Move To &Row..."},
          {IDM_LINE_GOTO, "Move To &Line Number..."},
          {IDM_FIND, "&Find...\tCtrl+F"}}},
        {"&View",
         1403,
         {{IDM_COLORS, "&Set Colors..."},
          {IDM_ENABLE_COLORS, "&Enable Colors\tF3", true},
          {IDM_COLOR_CHANGES, "Color Edit Changes \tF4"},
          {IDM_NC_MODE, "&NC Mode\tF7"}}},
        {"&NC Utils",
         1404,
         {{IDM_RENUM, "&Renumber..."},
          {IDM_STRIP, "Strip &Line Numbers"},
          {IDM_SHIFT, "&Shift..."},
          {IDM_SCALE, "S&cale..."},
          {IDM_INCR2ABS, "&Incremental to Absolute..."},
          {IDM_ABS2INCR, "&Absolute to Incremental..."}}},
        {"&Macros",
         1405,
         {{IDM_PLAY_MACRO, "&Play...\tF8"},
          {IDM_RECORD_MACRO, "&Record..."},
          {IDM_END_RECORD, "&End Record", false, true}}},
        {"&Help",
         1407,
         {{IDM_HELP_CONTENTS, "Help &Contents"},
          {IDM_HELP_ON_HELP, "&Help on Help"},
          {IDM_TECH_SUPPORT, "&Technical Support"},
          {0, ""},
          {IDM_ABOUT, "&About..."}}},
    };
    return menu;
}

bool HasMenuItem(int id) {
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items)
            if (item.id == id && id != 0)
                return true;
    return false;
}

const std::vector<Accelerator> &AcceleratorTable() {
    static const std::vector<Accelerator> table = {
        {'O', true, false, IDM_OPEN},
        {'S', true, false, IDM_SAVE},
        {VkFunction(6), false, false, IDM_COMPARE},
        {'X', true, false, IDM_CUT},
        {VK_DELETE, false, true, IDM_CUT},
        {'C', true, false, IDM_COPY},
        {VK_INSERT, true, false, IDM_COPY},
        {'V', true, false, IDM_PASTE},
        {'F', true, false, IDM_FIND},
        {'H', true, false, IDM_REPLACE},
        {VK_INSERT, false, true, IDM_PASTE},
        {VK_DELETE, false, false, IDM_DELETE},
        {VkFunction(3), false, false, IDM_ENABLE_COLORS},
        {VkFunction(4), false, false, IDM_COLOR_CHANGES},
        {VkFunction(7), false, false, IDM_NC_MODE},
        {VkFunction(8), false, false, IDM_PLAY_MACRO},
        {VK_BACK, false, false, IDM_BACKSPACE},
        {'Z', true, false, IDM_UNDO},
        {'Y', true, false, IDM_REDO},
        {'Z', true, true, IDM_REDO},
    };
    return table;
}

int MatchAccelerator(int virtualKey, bool ctrl, bool shift) {
    for (const Accelerator &a : AcceleratorTable())
        if (a.virtualKey == virtualKey && a.ctrl == ctrl && a.shift == shift)
            return a.command;
    return 0;
}

const std::string &HelpString(int id) {
    static const std::map<int, std::string> strings = {
        {IDM_OPEN, "Open an exsiting file"},
        {IDM_CLOSE, "Close the active file"},
        {IDM_SAVE, "Save the active file"},
        {IDM_SAVEAS, "Save the active file under a new name"},
        {IDM_MERGE, "Merge a file into the active file"},
        {IDM_PRINT, "Print the active file"},
        {IDM_COMPARE, "Compare the active file with another file"},
        {IDM_EXIT, "Quit the editor"},
        {IDM_UNDO, "Undo the last change"},
        {IDM_REDO, "Redo the last undone change"},
        {IDM_CUT, "Cut the marked block"},
        {IDM_COPY, "Copy the marked block"},
        {IDM_PASTE, "Paste the cut or copied block"},
        {IDM_DELETE, "Delete the marked block"},
        {IDM_REPLACE, "Find and replace a text pattern"},
        {IDM_ROW_GOTO, "Move to a row of the file"},
        {IDM_LINE_GOTO, "Move to a line number"},
        {IDM_FIND, "Find a text pattern"},
        {IDM_COLORS, "Set environment colors"},
        {IDM_ENABLE_COLORS, "Enable or disable colors"},
        {IDM_COLOR_CHANGES, "Show edited rows in the change color"},
        {IDM_NC_MODE, "Show NC words in columns"},
        {IDM_RENUM, "Renumber the active file"},
        {IDM_STRIP, "Strip the line numbers from active file"},
        {IDM_SHIFT, "Shift values in active file"},
        {IDM_SCALE, "Scale values in active file"},
        {IDM_INCR2ABS, "Change to absolute values in active file"},
        {IDM_ABS2INCR, "Change to incremental values in active file"},
        {IDM_PLAY_MACRO, "Play a recorded macro"},
        {IDM_RECORD_MACRO, "Record a new macro"},
        {IDM_END_RECORD, "End recording the macro"},
        {IDM_HELP_CONTENTS, "Show the help contents"},
        {IDM_HELP_ON_HELP, "How to use help"},
        {IDM_TECH_SUPPORT, "How to reach technical support"},
        {IDM_ABOUT, "Program version and information"},
        {1401, "File operations"},
        {1402, "Edit operations"},
        {1403, "View options"},
        {1404, "NC Utilities"},
        {1405, "Macro operations"},
        {1406, "Window operations"},
        {1407, "Help Utilites"},
    };
    static const std::string none;
    auto it = strings.find(id);
    return it == strings.end() ? none : it->second;
}

} // namespace vantor
