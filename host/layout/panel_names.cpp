// How this panel's module files are named (panel_names.h).
#include "layout/panel_names.h"

namespace panel_host {

std::string module_label(std::string module) {
    for (const char* prefix : {"Kesk_Ravik_", "Kesk_"})
        if (module.rfind(prefix, 0) == 0) module = module.substr(std::string(prefix).size());
    if (module.size() > 4 && module.substr(module.size() - 4) == "_100") module.resize(module.size() - 4);
    for (char& c : module)
        if (c == '_') c = ' ';
    return module;
}

}  // namespace panel_host
