// The record checks the host makes at load: records built from the fuzz
// bytes in an image of their own (record_image.h) are refused with one line
// saying what is wrong and where, or read; and what the host computes from
// records it read (needle directions, icon pictures) stays in range for
// every finite value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "broken.h"
#include "load/gauge_check.h"
#include "panel/element_geometry.h"
#include "record_image.h"

namespace {

using fuzz::broken;

std::vector<double> probes(const std::vector<panel_host::CalibrationRow>& rows) {
    using limits = std::numeric_limits<double>;
    std::vector<double> values = {
        0.0, -0.0, 1e308, -1e308, limits::max(), -limits::max(), limits::denorm_min(), -limits::denorm_min(),
        0.5, -1.0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        values.push_back(rows[i].value);
        values.push_back(std::nextafter(rows[i].value, limits::infinity()));
        values.push_back(std::nextafter(rows[i].value, -limits::infinity()));
        if (i + 1 < rows.size()) values.push_back(rows[i].value / 2 + rows[i + 1].value / 2);
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RecordImage image(data, size);
    auto checked = panel_host::check_gauge(image.header(), image.range());
    if (!checked.ok()) {
        if (checked.error.find('\n') != std::string::npos) broken("not one line: " + checked.error);
        return 0;
    }
    const auto& gauge = checked.gauge;
    if (gauge.elements.empty() || gauge.elements.size() > static_cast<std::size_t>(panel_host::kMaxElements))
        broken(std::to_string(gauge.elements.size()) + " elements read");
    for (std::size_t i = 0; i < gauge.elements.size(); ++i) {
        const auto& element = gauge.elements[i];
        if (element.kind == ELEMENT_TYPE_NEEDLE) {
            if (element.rows.empty()) broken("a needle without rows was read");
            // The rows read, and the same rows stretched to the ends of the
            // doubles' range (the checker takes any finite rows that rise or
            // fall), so that their differences overflow.
            const auto calibration = panel_host::calibration_of(element.position, element.rows);
            std::vector<std::vector<panel_host::CalibrationRow>> tables = {calibration};
            if (calibration.size() > 1) {
                const double largest = std::numeric_limits<double>::max();
                bool rising = calibration.back().value >= calibration.front().value;
                auto stretched = calibration;
                stretched.front().value = rising ? -largest : largest;
                stretched.back().value = rising ? largest : -largest;
                tables.push_back(stretched);
            }
            for (const auto& rows : tables)
                for (double value : probes(rows)) {
                    double degrees = panel_host::needle_direction(rows, value);
                    if (!(degrees >= 0.0 && degrees < 360.0))
                        broken("element " + std::to_string(i) + ": value " + std::to_string(value) + " points " +
                               std::to_string(degrees) + " degrees");
                }
        }
        if (element.kind == ELEMENT_TYPE_ICON) {
            for (double value :
                 {0.0, -1.0, 0.9, 1.9, 1e308, -1e308, 4294967296.0, static_cast<double>(element.picture_count)}) {
                int picture = panel_host::icon_picture(value, element.picture_count);
                if (picture < 0 || static_cast<UINT32>(picture) >= element.picture_count)
                    broken("element " + std::to_string(i) + ": picture " + std::to_string(picture) + " of " +
                           std::to_string(element.picture_count));
            }
        }
    }
    return 0;
}
