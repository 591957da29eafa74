// gauge-install: our gauges into a pilot's simulator and an aircraft's
// panel (cli/install_options.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/install_options.h"
#include "install/installer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::gauge_install_main(args, panel_host::running_program_folder(argv[0]), std::cout, std::cerr);
}
