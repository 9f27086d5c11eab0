// The program's resources: menu, accelerator table, dialog templates with their control
// strings, status-line template and the menu help strings. Data only; both platforms build
// their windows from it. The bottom layer: uses nothing but platform/messages.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// Command ids of the menu and the accelerators.
enum : int {
    IDM_OPEN = 1001,
    IDM_SAVE = 1002,
    IDM_SAVEAS = 1003,
    IDM_MERGE = 1004,
    IDM_PRINT = 1005,
    IDM_COMPARE = 1006,
    IDM_EXIT = 1007,
    IDM_CUT = 1008,
    IDM_COPY = 1009,
    IDM_PASTE = 1010,
    IDM_DELETE = 1011,
    IDM_REPLACE = 1012,
    IDM_ROW_GOTO = 1013,
    IDM_LINE_GOTO = 1014,
    IDM_FIND = 1015,
    IDM_COLORS = 1016,
    IDM_ENABLE_COLORS = 1017,
    IDM_COLOR_CHANGES = 1018,
    IDM_NC_MODE = 1019,
    IDM_RENUM = 1020,
    IDM_STRIP = 1021,
    IDM_SHIFT = 1022,
    IDM_SCALE = 1023,
    IDM_INCR2ABS = 1024,
    IDM_ABS2INCR = 1025,
    IDM_PLAY_MACRO = 1026,
    IDM_RECORD_MACRO = 1027,
    IDM_END_RECORD = 1028,
    IDM_BACKSPACE = 1031,
    IDM_CLOSE = 1035,
    IDM_HELP_CONTENTS = 1037,
    IDM_HELP_ON_HELP = 1039,
    IDM_TECH_SUPPORT = 1040,
    IDM_ABOUT = 1041,
    // Undo and redo, outside the range of the other commands and of the dialog resources.
    IDM_UNDO = 3001,
    IDM_REDO = 3002,
};

constexpr const char *kProgramTitle = "Vantor NC Editor";
constexpr const char *kVersionText = "Ver 2.14";

// ---- Menu ------------------------------------------------------------------------------

struct MenuItem {
    int id = 0;           // 0: separator
    std::string text;     // with '&' mnemonic and "\t" accelerator text, as shown
    bool checked = false; // state in the resource
    bool greyed = false;
};

struct MenuPopup {
    std::string text;
    int helpId = 0; // string id of the popup's help text (1401..)
    std::vector<MenuItem> items;
};

const std::vector<MenuPopup> &MainMenu();
bool HasMenuItem(int id);

// ---- Accelerators ----------------------------------------------------------------------

struct Accelerator {
    int virtualKey = 0;
    bool ctrl = false;
    bool shift = false;
    int command = 0;
};

const std::vector<Accelerator> &AcceleratorTable();

// The command an accelerator gives for a key press, or 0 when it is none.
int MatchAccelerator(int virtualKey, bool ctrl, bool shift);

// ---- String table ----------------------------------------------------------------------

// Menu help text for a command id or popup id (1401..1407); empty when there is none.
const std::string &HelpString(int id);

// ---- Dialog templates ------------------------------------------------------------------

enum class ControlKind {
    Label, // static text
    Edit,  // single-line edit field
    CheckBox,
    RadioButton,
    Button, // push button
    DefaultButton,
    GroupBox,
    ListBox,
    Icon,        // the icon resource named by the text
    IconButton,  // a push button showing the icon resource named by the text
    OwnerDraw,   // an area the dialog procedure paints
    StatusField, // a field of the status line
    ScrollBar,   // a vertical scroll bar the dialog procedure moves (WM_VSCROLL)
};

struct ControlTemplate {
    ControlKind kind = ControlKind::Label;
    int id = -1;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0; // dialog units
    std::string controlString;               // input filter, e.g. "@LIMIT(9)@INCLUDE(0123456789)"
    std::string accessibleName;              // for screen readers, when the text says nothing
    std::string toolTip;
    bool notifyChanges = false; // Edit: WM_COMMAND with EN_CHANGE after each change the user makes
};

struct DialogTemplate {
    int resourceId = 0;
    std::string viewName;
    std::string caption;
    int width = 0, height = 0; // dialog units
    std::vector<ControlTemplate> controls;
    const ControlTemplate *Find(int id) const;
};

// The template of a dialog resource, or nullptr when there is no such resource.
const DialogTemplate *FindDialogTemplate(int resourceId);

// Resource numbers of the dialogs built so far.
enum : int {
    IDD_STATUS_LINE = 100,
    IDD_ABOUT = 200,
    IDD_RENUMBER = 300,
    IDD_SCALE = 400,
    IDD_SHIFT = 500,
    IDD_ABS2INCR = 600,
    IDD_INCR2ABS = 700,
    IDD_FIND_REPLACE = 800,
    IDD_ROW_GOTO = 900,
    IDD_LINE_GOTO = 1000,
    IDD_COLORS = 1100,
    IDD_REPLACE_STEP = 1200,
    IDD_FIND = 1300,
    IDD_FIND_STEP = 1400,
    IDD_RECORD_MACRO = 1500,
    IDD_PLAY_MACRO = 1600,
    IDD_STEP_MACRO = 1700,
    IDD_RUN_MACRO = 1800,
    IDD_COMPARE_FILES = 1900,
    IDD_COMPARE_RESULTS = 2000,
    IDD_COMPAREPRINT = 2100,
};

// Status line fields.
enum : int {
    STATUS_MESSAGE = 101,
    STATUS_TITLE = 102,
    STATUS_OVR = 103,
    STATUS_COLUMN = 104,
    STATUS_ROW = 105,
    STATUS_ICON = 106,
};

} // namespace vantor
