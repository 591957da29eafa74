// Where an element stands for the value it shows: a needle's direction
// from its calibration table, an icon's picture, a slider's displacement.
// The update pass places the panel's elements with these, from the records
// the load check read.
#pragma once

#include <optional>
#include <vector>

#include "load/gauge_check.h"

namespace panel_host {

// A row of a needle's calibration table and the direction it turns the
// needle to: from the pivot to the row's point.
struct CalibrationRow {
    double value = 0.0;
    PIXPOINT point{0, 0};
    double direction_degrees = 0.0;  // clockwise from +x (y down), [0, 360)
};

// A needle's rows as read at load, each with its direction from `pivot`
// (the needle element's position), computed once.
std::vector<CalibrationRow> calibration_of(PIXPOINT pivot, const std::vector<NeedleRow>& rows);

// Direction of `point` seen from `pivot`, clockwise from +x with y down, in
// [0, 360).
double direction_degrees(PIXPOINT pivot, PIXPOINT point);

// The needle direction for a finite value: a value beyond the first or last
// row is placed at that row; between two rows the needle turns clockwise
// from the earlier row's direction to the later one's, in proportion to the
// value, whatever the size of the step. Rows rise or fall in value.
double needle_direction(const std::vector<CalibrationRow>& rows, double value);

// The picture an icon shows for a finite value: truncated toward zero, then
// held to 0 .. count - 1.
int icon_picture(double value, UINT32 count);

// A slider's displacement on one axis, value x scale, unclamped; nothing
// where that is not a finite number (the slider then stays where it was).
std::optional<double> slider_offset(double value, double scale);

}  // namespace panel_host
