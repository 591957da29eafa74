// Opens a gauge module the way the simulator does: load the library, write
// the host table into ImportTable entry 0x0F before any call, then follow
// Linkage to the gauge header.
#pragma once

#include <cstdint>
#include <string>

#include "host_panel.h"

namespace panel_host {

// The address range a loaded module occupies; every pointer its records
// hold must lie inside it.
struct ImageRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool contains(const void* address, std::size_t size = 1) const {
        auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= begin && at <= end && size <= end - at;
    }
};

struct LoadedModule {
    std::string path;
    void* library = nullptr;  // the platform's handle; also the resource handle on win32
    ImageRange image;
    GAUGESIMPORT* import_table = nullptr;
    GAUGESLINKAGE* linkage = nullptr;
    GAUGE_HEADER* header = nullptr;
};

struct LoadResult {
    LoadedModule module;
    std::string error;  // one line naming the file and what is wrong; empty on success

    bool ok() const { return error.empty(); }
};

// Loads the module at `path` and hands it `table`. On any error nothing of
// the module stays loaded.
LoadResult load_module(const std::string& path, HOST_PANEL_TABLE* table);

// Unloads a module that load_module returned; the record is cleared.
void unload_module(LoadedModule& module);

// A system error message as one line of an error: line breaks and runs of
// blanks become one space, the closing full stop goes, and each insert
// (%1 to %99) becomes `subject`.
std::string system_message_line(const std::string& message, const std::string& subject);

// The file name of a module path without folder and extension.
std::string module_name_of(const std::string& path);

}  // namespace panel_host
