// A fresh folder of a test's own. It is made directly under /tmp, not under $TMPDIR, so that
// what the tests see does not hang on where $TMPDIR is: its paths stay short (headings that show
// a whole path cut at a fixed width, socket names held to 108 bytes), and every user may pass
// through its parent (a test may give the folder to another user, whom a $TMPDIR inside a
// folder of mode 0700 would keep out). Only where /tmp cannot be written is $TMPDIR used.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vantor {

// Makes /tmp/<prefix>-XXXXXX, mode 0700, and returns its path ("" when none could be made).
inline std::string MakeTestDirectory(const std::string &prefix) {
    auto make = [&prefix](const std::string &root) -> std::string {
        std::string pattern = root + "/" + prefix + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        return ::mkdtemp(name.data()) ? std::string(name.data()) : std::string();
    };
    std::string made = make("/tmp");
    std::error_code ec;
    if (made.empty())
        made = make(std::filesystem::temp_directory_path(ec).string());
    return made;
}

} // namespace vantor
