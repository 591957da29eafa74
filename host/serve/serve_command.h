// `gauge-host serve`: its options, and the live panel served until stopped.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace panel_host {

// Runs `gauge-host serve ARGS...`. Exit status 0, or 2 with one line saying
// what is wrong with an option or what cannot be loaded or bound.
int serve_command(const std::vector<std::string>& args, std::ostream& out);

}  // namespace panel_host
