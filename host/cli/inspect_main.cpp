// gauge-inspect: what a built .gau carries, read from the file alone
// (cli/inspect_options.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/inspect_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::gauge_inspect_main(args, std::cout, std::cerr);
}
