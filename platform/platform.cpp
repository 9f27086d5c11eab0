#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace vantor {

namespace {
Platform* current = nullptr;
}

Platform& Plat() {
    if (!current) {
        std::fprintf(stderr, "vantor: no platform set\n");
        std::abort();
    }
    return *current;
}

void SetPlatform(Platform* platform) { current = platform; }

} // namespace vantor
