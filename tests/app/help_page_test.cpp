// The help page: its keyboard reference names every key of the command table, and it tells
// nothing that is no longer so.
#include "platform/messages.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vantor {
namespace {

std::string HelpPage() {
    std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/resources/help/vantor-help.html");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name of a key as the help writes it.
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
    if (a.virtualKey == VK_BACK)
        return name + "Backspace";
    return name + "#" + std::to_string(a.virtualKey);
}

// The keys of the keyboard reference: the first cell of each row of its table, split at ", ".
std::set<std::string> ReferenceKeys(const std::string &page) {
    std::set<std::string> keys;
    size_t at = page.find("<a name=\"keys\">");
    size_t end = at == std::string::npos ? at : page.find("</table>", at);
    while (at != std::string::npos && (at = page.find("<tr><td>", at)) < end) {
        at += 8;
        std::string cell = page.substr(at, page.find("</td>", at) - at);
        for (size_t from = 0;;) {
            size_t comma = cell.find(", ", from);
            keys.insert(cell.substr(from, comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 2;
        }
    }
    return keys;
}

TEST(HelpPage, TheKeyboardReferenceNamesEveryAccelerator) {
    const std::set<std::string> keys = ReferenceKeys(HelpPage());
    ASSERT_FALSE(keys.empty());
    for (const Accelerator &a : AcceleratorTable())
        EXPECT_EQ(keys.count(KeyName(a)), 1u) << KeyName(a) << " is missing";
    // The reading sees a key that stands second in its cell, and only the reference.
    EXPECT_EQ(ReferenceKeys("<tr><td>A</td></tr><a name=\"keys\"><table><tr><td>Ctrl+B, "
                            "Shift+C</td><td>x</td></tr></table><tr><td>D</td></tr>"),
              (std::set<std::string>{"Ctrl+B", "Shift+C"}));
}

TEST(HelpPage, SaysNothingThatIsNoLongerSo) {
    const std::string page = HelpPage();
    for (const char *untrue : {"There is no undo", "no undo", "may be deleted"})
        EXPECT_EQ(page.find(untrue), std::string::npos) << untrue;
    for (const char *said : {"Ctrl+Z", "Ctrl+F", "Ctrl+H", "recover"})
        EXPECT_NE(page.find(said), std::string::npos) << said;
}

} // namespace
} // namespace vantor
