// The command table: every menu with a letter of its own per item, no key given twice, a
// handler for every command, and the key an item shows is one that gives it.
#include "app/main_window.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vantor {
namespace {

// The letter a menu text opens with ("&&" shows an ampersand), 0 for none; more than one
// mark is a fault of its own.
char Mnemonic(const std::string &text, int *marks) {
    char letter = 0;
    *marks = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        ++*marks;
        if (!letter)
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return letter;
}

// What is wrong with the letters of one menu: each text that shares its letter with an earlier
// one, or has more than one.
std::vector<std::string> MnemonicFaults(const std::vector<std::string> &texts) {
    std::vector<std::string> faults;
    std::map<char, std::string> taken;
    for (const std::string &text : texts) {
        int marks = 0;
        char letter = Mnemonic(text, &marks);
        if (marks > 1)
            faults.push_back(text + " has " + std::to_string(marks) + " letters");
        if (!letter)
            continue;
        auto [it, fresh] = taken.emplace(letter, text);
        if (!fresh)
            faults.push_back(text + " shares " + letter + " with " + it->second);
    }
    return faults;
}

// Every menu: the bar with its popups' titles, then each popup with its items.
std::map<std::string, std::vector<std::string>> Menus() {
    std::map<std::string, std::vector<std::string>> menus;
    for (const MenuPopup &popup : MainMenu()) {
        menus["the menu bar"].push_back(popup.text);
        std::vector<std::string> &items = menus[popup.text];
        for (const MenuItem &item : popup.items)
            if (item.id != 0)
                items.push_back(item.text);
    }
    return menus;
}

TEST(CommandTable, NoTwoItemsOfAMenuShareAMnemonic) {
    const auto menus = Menus();
    EXPECT_EQ(menus.size(), MainMenu().size() + 1);
    for (const auto &[menu, texts] : menus)
        EXPECT_EQ(MnemonicFaults(texts), std::vector<std::string>{}) << menu;
    // The check sees the clashes the Edit menu once had, and "&&" is no letter.
    EXPECT_EQ(MnemonicFaults({"&Redo", "Cu&t", "&Find and Replace...", "Move To &Row...",
                              "&Find...", "Save &&Go", "&Go", "&A&B"}),
              (std::vector<std::string>{"Move To &Row... shares R with &Redo",
                                        "&Find... shares F with &Find and Replace...",
                                        "&A&B has 2 letters"}));
}

TEST(CommandTable, TheFileAndEditLetters) {
    const auto menus = Menus();
    auto letters = [&](const std::string &menu) {
        std::string out;
        int marks = 0;
        for (const std::string &text : menus.at(menu))
            out += Mnemonic(text, &marks);
        return out;
    };
    EXPECT_EQ(letters("&File"), "OCSAMPRX");
    EXPECT_EQ(letters("&Edit"), "URTCPDEWLF");
}

using Chord = std::tuple<int, bool, bool>;

std::vector<Chord> RepeatedKeys(const std::vector<Accelerator> &table) {
    std::set<Chord> seen;
    std::vector<Chord> repeated;
    for (const Accelerator &a : table)
        if (!seen.insert({a.virtualKey, a.ctrl, a.shift}).second)
            repeated.push_back({a.virtualKey, a.ctrl, a.shift});
    return repeated;
}

TEST(CommandTable, NoAcceleratorGivenTwice) {
    EXPECT_EQ(RepeatedKeys(AcceleratorTable()), std::vector<Chord>{});
    EXPECT_EQ(AcceleratorTable().size(), 22u);
    // The same key with other modifiers is another accelerator.
    EXPECT_EQ(RepeatedKeys({{'Z', true, false, IDM_UNDO},
                            {'Z', true, true, IDM_REDO},
                            {'Z', true, false, IDM_REDO}}),
              (std::vector<Chord>{{'Z', true, false}}));
}

TEST(CommandTable, EveryCommandIdHasAHandler) {
    std::set<int> ids;
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items)
            if (item.id != 0) {
                EXPECT_TRUE(ids.insert(item.id).second) << item.text << " stands twice";
                EXPECT_TRUE(HandlesCommand(item.id)) << item.text;
            }
    for (const Accelerator &a : AcceleratorTable())
        EXPECT_TRUE(HandlesCommand(a.command)) << a.command;
    EXPECT_EQ(ids.size(), 38u);
    // Numbers between the commands' are none.
    for (int id : {0, 1000, 1029, 1030, 1036, 1038, 1042, 3003})
        EXPECT_FALSE(HandlesCommand(id)) << id;
}

std::string KeyName(const Accelerator &a) {
    std::string name = a.ctrl ? "Ctrl+" : "";
    if (a.shift)
        name += "Shift+";
    if (a.virtualKey >= 'A' && a.virtualKey <= 'Z')
        return name + static_cast<char>(a.virtualKey);
    if (a.virtualKey >= VkFunction(1) && a.virtualKey <= VkFunction(24))
        return name + "F" + std::to_string(a.virtualKey - VkFunction(1) + 1);
    if (a.virtualKey == VK_DELETE)
        return name + "Del";
    if (a.virtualKey == VK_INSERT)
        return name + "Ins";
    return name + "#" + std::to_string(a.virtualKey);
}

TEST(CommandTable, TheKeyAnItemShowsGivesItsCommand) {
    int shown = 0;
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items) {
            size_t tab = item.text.find('\t');
            if (tab == std::string::npos)
                continue;
            ++shown;
            std::set<std::string> keys;
            for (const Accelerator &a : AcceleratorTable())
                if (a.command == item.id)
                    keys.insert(KeyName(a));
            EXPECT_EQ(keys.count(item.text.substr(tab + 1)), 1u) << item.text;
        }
    EXPECT_EQ(shown, 17);
}

// An item whose command has an accelerator shows it: the first of its keys.
TEST(CommandTable, EveryItemWithAKeyShowsIt) {
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &item : popup.items) {
            if (item.id == 0)
                continue;
            std::string first;
            for (const Accelerator &a : AcceleratorTable())
                if (a.command == item.id && first.empty())
                    first = KeyName(a);
            size_t tab = item.text.find('\t');
            std::string shown = tab == std::string::npos ? "" : item.text.substr(tab + 1);
            EXPECT_EQ(shown, first) << item.text;
        }
}

} // namespace
} // namespace vantor
