// A host table for framework tests that records every call a module makes,
// answers LookupVar from a token map, and fills every other entry with a
// trap that records its number.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "host_panel.h"

namespace test_support {

struct HostCall {
    int entry = 0;                // host table entry number
    const void* root = nullptr;   // first argument as an address
    std::uintptr_t argument = 0;  // second argument, where there is one
};

struct RecordingHost {
    HOST_PANEL_TABLE table{};
    std::vector<HostCall> calls;
    std::vector<std::pair<UINT32, UINT32>> key_events;
    std::map<SINT32, double> tokens;
    std::vector<int> traps;  // entries no module may call
};

// The one recording host of the process; reset() clears what it recorded.
RecordingHost& recording_host();
void reset_recording_host();

// Module paths and the sound log of the stand-in libraries.
std::string module_path(const std::string& name);
void set_environment(const std::string& name, const std::string& value);
#if defined(GAUGE_TEST_WORK_DIR)
// A file in the test program's own folder under the build, wherever the
// program was started: a bare name would land in the folder it was started
// from, the source tree itself when run from there.
inline std::string work_file(const std::string& name) { return std::string(GAUGE_TEST_WORK_DIR) + "/" + name; }
#endif
using panel_host::read_lines;

}  // namespace test_support
