// gauge-install: our gauges into a pilot's simulator and an aircraft's
// panel (see install/installer.h for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "install/installer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::run_installer(args, panel_host::running_program_folder(argv[0]), std::cout, std::cerr);
}
