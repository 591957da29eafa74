// gauge-doctor: why a gauge of an aircraft's panel would not show (see
// install/doctor.h for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "install/doctor.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return panel_host::run_doctor(args, std::cout, std::cerr);
}
