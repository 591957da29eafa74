// How this panel's module files are named: a maker's prefix and a version
// suffix around the gauge's own short name.
#pragma once

#include <string>

namespace panel_host {

// The module's name as a sheet labels it: without prefix and version,
// words apart ("Kesk_Ravik_spd_100" reads "spd").
std::string module_label(std::string module);

}  // namespace panel_host
