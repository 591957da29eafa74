// gauge-host: runs scenario files, draws gauges and serves the live panel
// (cli/host_options.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/host_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::gauge_host_main(args, std::cout, std::cerr);
}
