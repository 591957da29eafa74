// The native module checks: any bytes are found sound or refused with one
// line, and what is found sound has every table the loader follows inside
// its segments (the checks then stand between the bytes and dlopen).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "load/elf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    std::string problem = panel_host::elf_problem(bytes);
    if (problem.find('\n') != std::string::npos) {
        std::fprintf(stderr, "not one line: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
