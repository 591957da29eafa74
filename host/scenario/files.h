// The files of a scenario run: paths relative to the scenario or absolute
// on either target, whether the output is a terminal, and a sound log of
// the run's own.
#pragma once

#include <string>

#include "common/file_checks.h"

namespace panel_host {

// "/x", "\x" and "C:x" are absolute on one target or the other.
bool is_absolute(const std::string& path);
// `path` from `folder`, unless it is absolute.
std::string join_path(const std::string& folder, const std::string& path);

bool stdout_is_terminal();

// An empty file of the run's own in the temporary folder, made under a
// name the system chooses (never one that stood there); empty when none
// can be made.
std::string temporary_sound_log();

}  // namespace panel_host
