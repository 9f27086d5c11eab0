// The libFuzzer entry of one target, chosen when it is built (VANTOR_FUZZ_TARGET).
#include "tests/fuzz/fuzz_targets.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static vantor::fuzz::TargetFn run = [] {
        for (const vantor::fuzz::Target &t : vantor::fuzz::Targets())
            if (std::strcmp(t.name, VANTOR_FUZZ_TARGET) == 0)
                return t.run;
        std::abort();
    }();
    if (run(data, size) != 0)
        std::abort(); // an invariant broke: libFuzzer keeps the input
    return 0;
}
