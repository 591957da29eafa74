// The process environment, the same way on both targets: the Windows build
// keeps its variables in the Win32 environment block, which is what a
// module's LoadLibraryA and GetEnvironmentVariableA see.
#pragma once

#include <optional>
#include <string>

namespace panel_host {

// The variable's value, or nothing when it is not set.
std::optional<std::string> get_environment(const std::string& name);

// Sets the variable to the value, or removes it when there is no value.
void set_environment(const std::string& name, const std::optional<std::string>& value);

}  // namespace panel_host
