// Environment variables read and set the same way on both targets: on
// Windows through the process environment the modules and stand-ins see.
#include "common/environment.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace panel_host {

std::optional<std::string> get_environment(const std::string& name) {
#if defined(_WIN32)
    char value[4096];
    DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
    if (length == 0 || length >= sizeof value) return std::nullopt;
    return std::string(value, length);
#else
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
#if defined(_WIN32)
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

}  // namespace panel_host
