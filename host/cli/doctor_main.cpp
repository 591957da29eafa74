// gauge-doctor: why a gauge of an aircraft's panel would not show
// (cli/install_options.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/install_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::gauge_doctor_main(args, std::cout, std::cerr);
}
