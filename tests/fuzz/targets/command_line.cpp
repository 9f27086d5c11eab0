// Any words on the command line are read without a crash or a read past their ends.
#include "tests/fuzz/fuzz_targets.h"

#include "app/app.h"

namespace vantor::fuzz {

int FuzzCommandLine(const std::uint8_t *data, std::size_t size) {
    std::vector<std::string> args;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            args.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty())
        args.push_back(word);
    CommandLine line = ParseCommandLine(args);
    // A line that could not be read says why.
    return !line.error.empty() || line.mode != StartMode::Compare || args.size() >= 2 ? 0 : 1;
}

} // namespace vantor::fuzz
