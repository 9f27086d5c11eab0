// Writes a big NC program for measurements: gen_nc_file OUTPUT LINES [SEED] [CRLF_EVERY]
// About 40 bytes a line; every CRLF_EVERY-th line (default 10, 0 for none) ends with CR LF.
// The same arguments give the same bytes.
#include "support/nc_generator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT LINES [SEED] [CRLF_EVERY]\n", argv[0]);
        return 2;
    }
    unsigned long long lines = std::strtoull(argv[2], nullptr, 10);
    unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    unsigned crlf = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 10;
    long long bytes = vantor::bench::GenerateNcFile(argv[1], lines, seed, crlf);
    if (bytes < 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %llu lines, %lld bytes\n", argv[1], lines, bytes);
    return 0;
}
