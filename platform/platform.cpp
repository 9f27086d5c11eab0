#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace vantor {

namespace {
Platform *current = nullptr;
WindowProc mainProc = nullptr;
} // namespace

Platform &Plat() {
    if (!current) {
        std::fprintf(stderr, "vantor: no platform set\n");
        std::abort();
    }
    return *current;
}

void SetPlatform(Platform *platform) { current = platform; }

void SetMainWindowProc(WindowProc proc) { mainProc = proc; }

LRESULT SendToMain(unsigned message, WPARAM wParam, LPARAM lParam) {
    return mainProc ? mainProc(kMainWindow, message, wParam, lParam) : 0;
}

} // namespace vantor
