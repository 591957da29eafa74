// What a gauge module in the simulator's folder says of itself, read from
// the file alone as the simulator's loader would see it, without running
// any of it: its gauge's name, the shape its background gives it, and the
// libraries it needs at load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "load/bitmap_resources.h"

namespace panel_host {

struct ModuleRecord {
    std::string path;
    std::string error;  // "<path>: <what is wrong>"; empty when it reads
    std::string gauge;  // the first gauge's name
    // The root element's bitmap: the gauge's shape and its face. Null when
    // the records lead to none.
    std::shared_ptr<const Bitmap> background;
    // Every gauge the module holds (a module may hold many), each with its
    // background; the first is `gauge`.
    std::vector<std::string> gauges;
    std::vector<std::shared_ptr<const Bitmap>> backgrounds;
    std::vector<std::string> libraries;  // imported at load, as the file names them
    bool ok() const { return error.empty(); }
};

ModuleRecord read_module_record(const std::string& path);

// The index in `record.gauges` of the gauge `name` (letter case aside, as
// the simulator matches it); -1 when the module holds none of that name.
int gauge_index(const ModuleRecord& record, const std::string& name);

// Whether a library a module imports comes with Windows itself, so the
// simulator's folder need not hold it.
bool system_library(const std::string& library);

}  // namespace panel_host
