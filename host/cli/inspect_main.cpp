// gauge-inspect: what a built .gau carries, read from the file alone (see
// inspector.h for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "load/inspector.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::run_inspector(args, std::cout, std::cerr);
}
