// Reads what a built .gau carries without running it: its export and import
// tables, bitmap and version resources, and the gauge header that Linkage
// names. Every read is bounds-checked; a malformed file gives one error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace panel_host {

struct PeImport {
    std::string library;
    std::vector<std::string> entries;  // names, or "#<ordinal>"
};

struct PeBitmap {
    std::uint32_t id = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t depth = 0;
    std::vector<std::uint8_t> dib;  // the resource data: header, palette, pixels
};

struct PeGauge {
    std::uint32_t linkage_id = 0;
    std::uint32_t module_version = 0;
    std::uint32_t header_version = 0;
    std::string name;
    // The root element's bitmap, which gives the gauge its shape on a
    // panel; 0 where the records do not lead to one.
    std::uint32_t background_id = 0;
    // Every gauge the Linkage's gauge table names, in its order (the first
    // is `name`; a module of many gauges names each), with each one's root
    // bitmap. The table is read up to its 0 or to a header that does not
    // read, at most kMaxGaugeTable.
    std::vector<std::string> names;
    std::vector<std::uint32_t> background_ids;
};

inline constexpr std::uint32_t kMaxGaugeTable = 64;

struct PeImage {
    bool is_32bit = false;
    std::string export_name;           // the name the export directory bears
    std::vector<std::string> exports;  // by name
    std::vector<std::uint32_t> export_ordinals_without_name;
    std::vector<PeImport> imports;
    std::vector<PeBitmap> bitmaps;
    bool has_version = false;
    std::string file_version;             // FileVersion string
    std::uint16_t fixed_version[4] = {};  // from the fixed file info
    std::map<std::string, std::string> version_strings;
    bool has_gauge = false;
    PeGauge gauge;
};

struct PeReadResult {
    PeImage image;
    std::string error;    // "<file>: <what is wrong>", empty on success
    std::string problem;  // what is wrong alone
    bool ok() const { return error.empty(); }
};

// Bounds on the resource walk. The tree has three levels (type, id,
// language) and no more; the walk reads at most kMaxResourceEntries
// directory entries in all (a directory reached twice counts twice), and the
// bitmaps gathered come to at most kMaxResourceBytes. A real module stays far
// below both; a tree that names one bitmap thousands of times does not.
inline constexpr std::uint32_t kMaxResourceEntries = 4096;
inline constexpr std::uint64_t kMaxResourceBytes = 64ull << 20;
// The largest module file read: four times the bitmaps a module may carry.
inline constexpr std::uint64_t kMaxModuleFileBytes = 256ull << 20;

// The file is read whole and checked as the platform's loader checks it:
// every section's data must lie within the file.
PeReadResult read_pe_file(const std::string& path);
PeReadResult read_pe_bytes(const std::vector<std::uint8_t>& bytes, const std::string& label);

}  // namespace panel_host
