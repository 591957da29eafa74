// The geometry of needles, icons and sliders (element_geometry.h).
#include "panel/element_geometry.h"

#include <cmath>

namespace panel_host {

std::vector<CalibrationRow> calibration_of(PIXPOINT pivot, const std::vector<NeedleRow>& rows) {
    std::vector<CalibrationRow> calibration;
    calibration.reserve(rows.size());
    for (const NeedleRow& row : rows)
        calibration.push_back(CalibrationRow{row.value, row.point, direction_degrees(pivot, row.point)});
    return calibration;
}

double direction_degrees(PIXPOINT pivot, PIXPOINT point) {
    double dx = static_cast<double>(point.x) - pivot.x;
    double dy = static_cast<double>(point.y) - pivot.y;
    // With y pointing down, atan2 already turns clockwise on the screen.
    double degrees = std::atan2(dy, dx) * (180.0 / 3.14159265358979323846);
    if (degrees < 0.0) degrees += 360.0;
    if (degrees >= 360.0) degrees -= 360.0;
    return degrees;
}

double needle_direction(const std::vector<CalibrationRow>& rows, double value) {
    if (rows.empty()) return 0.0;
    const std::size_t last = rows.size() - 1;
    const bool rising = rows[last].value >= rows[0].value;
    auto before = [rising](double a, double b) { return rising ? a < b : a > b; };
    if (!before(rows[0].value, value)) return rows[0].direction_degrees;
    if (!before(value, rows[last].value)) return rows[last].direction_degrees;
    std::size_t i = 0;
    while (i + 1 < last && before(rows[i + 1].value, value)) ++i;
    const CalibrationRow& from = rows[i];
    const CalibrationRow& to = rows[i + 1];
    double span = to.value - from.value;
    double offset = value - from.value;
    // Rows near the ends of the doubles' range: their differences overflow,
    // halves of them do not.
    if (!std::isfinite(span) || !std::isfinite(offset)) {
        span = to.value / 2 - from.value / 2;
        offset = value / 2 - from.value / 2;
    }
    double fraction = span != 0.0 ? offset / span : 1.0;
    // Always clockwise: the step from the earlier row to the later one, in
    // [0, 360), however large.
    double step = std::fmod(to.direction_degrees - from.direction_degrees + 360.0, 360.0);
    double degrees = std::fmod(from.direction_degrees + fraction * step, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    if (degrees >= 360.0) degrees -= 360.0;
    return degrees;
}

int icon_picture(double value, UINT32 count) {
    if (count == 0) return 0;
    double picture = std::trunc(value);
    if (!(picture > 0.0)) return 0;
    if (picture >= static_cast<double>(count - 1)) return static_cast<int>(count - 1);
    return static_cast<int>(picture);
}

std::optional<double> slider_offset(double value, double scale) {
    double offset = value * scale;
    if (!std::isfinite(offset)) return std::nullopt;
    return offset;
}

}  // namespace panel_host
