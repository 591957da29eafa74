// The module file reader (gauge-inspect, and the loader's reason when the
// platform refuses a file): any bytes give a read image or one error line,
// and what it read prints on one line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/printable.h"
#include "load/bitmap_resources.h"
#include "load/pe_image.h"

namespace {

void one_line(const std::string& text, const char* what) {
    for (char c : text)
        if (c == '\n' || c == '\r') {
            std::fprintf(stderr, "%s is not one line: %s\n", what, text.c_str());
            std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    auto read = panel_host::read_pe_bytes(bytes, "fuzz.gau");
    if (!read.ok()) {
        one_line(read.error, "the error");
        return 0;
    }
    const auto& image = read.image;
    one_line(panel_host::printable(image.export_name), "the export name");
    for (const auto& name : image.exports) one_line(panel_host::printable(name), "an export");
    for (const auto& import : image.imports)
        for (const auto& entry : import.entries) one_line(panel_host::printable(entry), "an import");
    if (image.has_gauge) one_line(panel_host::printable(image.gauge.name), "the gauge name");
    for (const auto& [key, value] : image.version_strings) one_line(panel_host::printable(value), "a version text");
    // The host reads a bitmap resource's header as it reads the file's.
    for (const auto& bitmap : image.bitmaps) {
        auto dib = panel_host::read_dib(bitmap.id, bitmap.dib);
        if (dib.ok()) (void)panel_host::pixel_colour(dib.bitmap, 0, 0);
    }
    return 0;
}
