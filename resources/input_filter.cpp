#include "resources/input_filter.h"

#include <cstdlib>

namespace vantor {

namespace {

// The text between "@NAME(" and the matching ")", or nullptr-like empty with found=false.
bool ItemArgument(const std::string &s, const std::string &name, std::string *argument) {
    std::string key = "@" + name + "(";
    size_t start = s.find(key);
    if (start == std::string::npos)
        return false;
    start += key.size();
    size_t end = s.find(')', start);
    if (end == std::string::npos)
        end = s.size();
    *argument = s.substr(start, end - start);
    return true;
}

} // namespace

InputFilter ParseControlString(const std::string &s) {
    InputFilter f;
    std::string arg;
    if (ItemArgument(s, "LIMIT", &arg))
        f.limit = std::atoi(arg.c_str());
    if (ItemArgument(s, "INCLUDE", &arg))
        f.include = arg;
    if (ItemArgument(s, "RNG", &arg)) {
        size_t comma = arg.find(',');
        if (comma != std::string::npos) {
            f.hasRange = true;
            f.rangeLow = std::atol(arg.substr(0, comma).c_str());
            f.rangeHigh = std::atol(arg.substr(comma + 1).c_str());
        }
    }
    f.beep = s.find("@BEEP") != std::string::npos;
    if (ItemArgument(s, "MBOX", &arg)) {
        size_t colon = arg.rfind(':');
        f.mboxText = arg.substr(0, colon);
        if (colon != std::string::npos)
            f.mboxCaption = arg.substr(colon + 1);
    }
    return f;
}

bool InputFilter::Allows(char c) const {
    return include.empty() || include.find(c) != std::string::npos;
}

bool InputFilter::Accepts(const std::string &text) const {
    if (limit >= 0 && static_cast<int>(text.size()) > limit)
        return false;
    for (char c : text)
        if (!Allows(c))
            return false;
    if (hasRange && !text.empty()) {
        char *end = nullptr;
        long v = std::strtol(text.c_str(), &end, 10);
        if (*end != '\0' || v < rangeLow || v > rangeHigh)
            return false;
    }
    return true;
}

std::string InputFilter::Type(const std::string &current, const std::string &typed,
                              bool *refused) const {
    std::string text = current;
    bool anyRefused = false;
    for (char c : typed) {
        std::string next = text + c;
        if (Accepts(next))
            text = next;
        else
            anyRefused = true;
    }
    if (refused)
        *refused = anyRefused;
    return text;
}

} // namespace vantor
