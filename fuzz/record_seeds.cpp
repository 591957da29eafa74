// record-seeds: writes the gauge-record fuzzer's seeds from built native
// modules, each module's records as fuzz bytes (record_image.h) and a copy
// cut short in the middle of its records.
//
//   record-seeds MODULE_DIR OUT_DIR MODULE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "load/gauge_check.h"
#include "load/module_loader.h"
#include "record_image.h"

namespace {

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) std::cerr << "record-seeds: " << path << ": cannot be written\n";
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: record-seeds MODULE_DIR OUT_DIR MODULE...\n";
        return 2;
    }
    const std::string module_dir = argv[1], out_dir = argv[2];
    HOST_PANEL_TABLE table{};  // never called: nothing of the module runs
    for (int i = 3; i < argc; ++i) {
        const std::string module = argv[i];
        auto loaded = panel_host::load_module(module_dir + "/" + module + ".so", &table);
        if (!loaded.ok()) {
            std::cerr << "record-seeds: " << loaded.error << "\n";
            return 2;
        }
        auto checked = panel_host::check_gauge(loaded.module.header, loaded.module.image);
        if (!checked.ok()) {
            std::cerr << "record-seeds: " << module << ": " << checked.error << "\n";
            return 2;
        }
        auto bytes = fuzz::record_bytes(checked.gauge);
        // The bytes must read back as the same gauge.
        fuzz::RecordImage image(bytes.data(), bytes.size());
        auto again = panel_host::check_gauge(image.header(), image.range());
        if (!again.ok() || again.gauge.elements.size() != checked.gauge.elements.size() ||
            again.gauge.child_rows.size() != checked.gauge.child_rows.size()) {
            std::cerr << "record-seeds: " << module << ": the records do not read back: " << again.error << "\n";
            return 1;
        }
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
        if (!write(out_dir + "/" + module + ".rec", bytes) || !write(out_dir + "/" + module + ".cut.rec", cut))
            return 2;
        panel_host::unload_module(loaded.module);
        std::cout << module << ": " << bytes.size() << " bytes\n";
    }
    return 0;
}
