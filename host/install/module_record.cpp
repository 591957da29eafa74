// A module's gauge name, background and imports, from its file.
#include "install/module_record.h"

#include <algorithm>
#include <cctype>

#include "common/words.h"
#include "load/pe_image.h"

namespace panel_host {

// Turns a module file into a ModuleRecord and answers two lookups on names, letter case aside. The
// path is stored first, so a failed record still says which file it was. A file that does not
// parse, is not 32-bit or has no gauge returns early with error set and its lists unfilled.
// Otherwise names, imports and backgrounds are copied from the parsed image.
ModuleRecord read_module_record(const std::string& path) {
    ModuleRecord record;
    record.path = path;
    PeReadResult read = read_pe_file(path);
    if (!read.ok()) {
        record.error = read.error;
        return record;
    }
    const PeImage& image = read.image;
    if (!image.is_32bit || !image.has_gauge) {
        record.error = path + ": " +
                       (image.is_32bit ? "exports no Linkage leading to a gauge header" : "is not a 32-bit module") +
                       ", so the simulator finds no gauge in it";
        return record;
    }
    record.gauge = image.gauge.name;
    record.gauges = image.gauge.names;
    for (const auto& import : image.imports) record.libraries.push_back(import.library);
    // Each background id yields one entry, null when the id is 0, no bitmap carries it or its DIB
    // does not load. Skipping such an id instead would shift later backgrounds to the wrong
    // position.
    for (std::uint32_t id : image.gauge.background_ids) {
        std::shared_ptr<const Bitmap> background;
        for (const auto& bitmap : image.bitmaps) {
            if (bitmap.id != id || id == 0) continue;
            BitmapLoad loaded = read_dib(bitmap.id, bitmap.dib);
            if (loaded.ok()) background = std::make_shared<const Bitmap>(std::move(loaded.bitmap));
            break;
        }
        record.backgrounds.push_back(background);
    }
    record.background = record.backgrounds.empty() ? nullptr : record.backgrounds.front();
    return record;
}

// When two names differ in case alone, the lower index wins.
int gauge_index(const ModuleRecord& record, const std::string& name) {
    for (std::size_t i = 0; i < record.gauges.size(); ++i)
        if (lower(record.gauges[i]) == lower(name)) return static_cast<int>(i);
    return -1;
}

bool system_library(const std::string& library) {
    static const char* const kSystem[] = {"kernel32.dll", "user32.dll",   "gdi32.dll",    "advapi32.dll", "msvcrt.dll",
                                          "ntdll.dll",    "winmm.dll",    "ole32.dll",    "oleaut32.dll", "shell32.dll",
                                          "comctl32.dll", "comdlg32.dll", "version.dll",  "dsound.dll",   "ddraw.dll",
                                          "msimg32.dll",  "shlwapi.dll",  "wsock32.dll",  "ws2_32.dll",   "imm32.dll",
                                          "msvcp60.dll",  "msvcirt.dll",  "opengl32.dll", "glu32.dll"};
    const std::string name = lower(library);
    // The whole file name must match: a name with a folder in front is not recognised.
    return std::any_of(std::begin(kSystem), std::end(kSystem), [&](const char* s) { return name == s; });
}

}  // namespace panel_host
