// The program's resources: menu, accelerator table, dialog templates with their control
// strings, status-line template and the menu help strings. Data only; both platforms build
// their windows from it. The bottom layer: uses nothing but platform/messages.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// Command ids of the menu and the accelerators, from the rows of resources/commands.h.
enum : int {
#define VANTOR_MENU(popup, text, helpId, help)
#define VANTOR_COMMAND(name, id, popup, text, keys, start, enabled, handler, help) name = id,
#define VANTOR_SEPARATOR(popup)
#include "resources/commands.h"
#undef VANTOR_MENU
#undef VANTOR_COMMAND
#undef VANTOR_SEPARATOR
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

// A key with the modifiers it is pressed with, as the rows of resources/commands.h name it.
struct KeyChord {
    int virtualKey = 0;
    bool ctrl = false;
    bool shift = false;
};

constexpr KeyChord PlainKey(int virtualKey) { return {virtualKey, false, false}; }
constexpr KeyChord CtrlKey(int virtualKey) { return {virtualKey, true, false}; }
constexpr KeyChord ShiftKey(int virtualKey) { return {virtualKey, false, true}; }
constexpr KeyChord CtrlShiftKey(int virtualKey) { return {virtualKey, true, true}; }
#define VANTOR_KEYS(...)                                                                           \
    { __VA_ARGS__ }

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
    // Opens over the whole main window, can be resized and maximised (its template size the
    // least); the procedure places the controls on WM_SIZE.
    bool Resizable = false;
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
    IDD_PROGRAM_INFO = 2200,
    IDD_MACHINE_PROFILE = 2300,
};

// Status line fields.
enum : int {
    STATUS_MESSAGE = 101,
    STATUS_TITLE = 102,
    STATUS_OVR = 103,
    STATUS_COLUMN = 104,
    STATUS_ROW = 105,
    STATUS_ICON = 106,
    STATUS_ENCODING = 107,
};

} // namespace vantor
