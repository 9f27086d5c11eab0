// The menu "vantor", its accelerator table and the menu help strings, made from the rows of
// resources/commands.h.
#include "platform/messages.h"
#include "resources/resources.h"

#include <map>

namespace vantor {

namespace {

// The popups of the menu bar, in order; NoMenu holds the commands that have no menu item.
enum class Popup {
#define VANTOR_MENU(popup, text, helpId, help) popup,
#define VANTOR_COMMAND(name, id, popup, text, keys, start, enabled, handler, help)
#define VANTOR_SEPARATOR(popup)
#include "resources/commands.h"
#undef VANTOR_MENU
#undef VANTOR_COMMAND
#undef VANTOR_SEPARATOR
    NoMenu,
};

enum class Start { Plain, Checked, Greyed };

struct PopupRow {
    Popup popup;
    const char *text;
    int helpId;
    const char *help;
};

struct ItemRow {
    Popup popup;
    int id; // 0: separator
    const char *text;
    KeyChord keys[2]; // virtual key 0: none
    Start start;
    const char *help;
};

const PopupRow kPopups[] = {
#define VANTOR_MENU(popup, text, helpId, help) {Popup::popup, text, helpId, help},
#define VANTOR_COMMAND(name, id, popup, text, keys, start, enabled, handler, help)
#define VANTOR_SEPARATOR(popup)
#include "resources/commands.h"
#undef VANTOR_MENU
#undef VANTOR_COMMAND
#undef VANTOR_SEPARATOR
};

const ItemRow kItems[] = {
#define VANTOR_MENU(popup, text, helpId, help)
#define VANTOR_COMMAND(name, id, popup, text, keys, start, enabled, handler, help)                 \
    {Popup::popup, name, text, keys, Start::start, help},
#define VANTOR_SEPARATOR(popup) {Popup::popup, 0, "", {}, Start::Plain, ""},
#include "resources/commands.h"
#undef VANTOR_MENU
#undef VANTOR_COMMAND
#undef VANTOR_SEPARATOR
};

} // namespace

const std::vector<MenuPopup> &MainMenu() {
    static const std::vector<MenuPopup> menu = [] {
        std::vector<MenuPopup> popups;
        for (const PopupRow &p : kPopups) {
            MenuPopup popup{p.text, p.helpId, {}};
            for (const ItemRow &i : kItems)
                if (i.popup == p.popup)
                    popup.items.push_back(
                        {i.id, i.text, i.start == Start::Checked, i.start == Start::Greyed});
            popups.push_back(std::move(popup));
        }
        return popups;
    }();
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
    static const std::vector<Accelerator> table = [] {
        std::vector<Accelerator> keys;
        for (const ItemRow &i : kItems)
            for (KeyChord k : i.keys)
                if (k.virtualKey != 0)
                    keys.push_back({k.virtualKey, k.ctrl, k.shift, i.id});
        return keys;
    }();
    return table;
}

int MatchAccelerator(int virtualKey, bool ctrl, bool shift) {
    for (const Accelerator &a : AcceleratorTable())
        if (a.virtualKey == virtualKey && a.ctrl == ctrl && a.shift == shift)
            return a.command;
    return 0;
}

const std::string &HelpString(int id) {
    static const std::map<int, std::string> strings = [] {
        // The string table also holds the help of a popup the menu no longer has.
        std::map<int, std::string> texts = {{1406, "Window operations"}};
        for (const PopupRow &p : kPopups)
            texts.emplace(p.helpId, p.help);
        for (const ItemRow &i : kItems)
            if (i.id != 0 && *i.help != '\0')
                texts.emplace(i.id, i.help);
        return texts;
    }();
    static const std::string none;
    auto it = strings.find(id);
    return it == strings.end() ? none : it->second;
}

} // namespace vantor
