// The benchmarks' plot: one bar per figure, its ratio against the goal on a
// logarithmic scale (left of the goal line meets it), green where met, red
// where missed, the ratio itself written at the bar's end.
//
//   bench-plot RESULTS.tsv OUT.png
//
// Each line of RESULTS.tsv: figure, ratio, goal, "max" or "min", ratio text.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/printable.h"

namespace {

// One parsed line of the results file. Both ratio and goal act as divisors in against_goal, so
// main rejects any row where either is not above zero before it stores the row. A "max" row with
// ratio 0.5 and goal 2 gives 0.25; a "min" row with ratio 4 and goal 2 gives 0.5, so both meet the
// goal.
struct Row {
    std::string figure;
    double ratio = 0;
    double goal = 0;
    bool at_most = true;
    std::string text;
    // How far the figure is from its goal: below 1 meets it.
    double against_goal() const { return at_most ? ratio / goal : goal / ratio; }
};

// Results beyond these ends are pinned to them by x_of, so such a bar stops at the edge and only
// its text tells the real figure.
constexpr double kLow = 0.01, kHigh = 100.0;  // the scale's ends, in goal units
constexpr int kWidth = 1400, kRowHeight = 34, kLabelWidth = 640, kTop = 70, kRight = 60;

// Maps a value in goal units to a pixel column. The four decades share 1400 - 640 - 60 = 700
// pixels, 175 each: 0.01 falls at 640, the goal 1 at 990 and 100 at 1340. The clamp also keeps
// zero away from the logarithm.
double x_of(double v) {
    double t = (std::log10(std::clamp(v, kLow, kHigh)) - std::log10(kLow)) / (std::log10(kHigh) - std::log10(kLow));
    return kLabelWidth + t * (kWidth - kLabelWidth - kRight);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench-plot RESULTS.tsv OUT.png\n";
        return 2;
    }
    // An empty string means the file may be read; the last argument caps it at 16 MiB.
    if (auto why = panel_host::unreadable_file(argv[1], "results file", 16u << 20); !why.empty()) {
        std::cerr << panel_host::printable_message(argv[1] + (": " + why)) << "\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << panel_host::printable_message(argv[1]) << ": cannot be read\n";
        return 2;
    }
    std::vector<Row> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream fields(line);
        Row row;
        std::string ratio, goal, kind;
        // The last read has no tab delimiter, so the fifth field takes the rest of the line,
        // further tabs included. A blank line or an empty fifth field fails here too.
        if (!std::getline(fields, row.figure, '\t') || !std::getline(fields, ratio, '\t') ||
            !std::getline(fields, goal, '\t') || !std::getline(fields, kind, '\t') || !std::getline(fields, row.text)) {
            std::cerr << panel_host::printable_message(argv[1]) << ":" << number
                      << ": expected five fields separated by tabs\n";
            return 2;
        }
        try {
            // stod stops at the first character that does not fit, so "1.5x" would pass as 1.5.
            // Comparing the characters used with the length, 3 against 4, turns that into the same
            // error as text that is no number.
            std::size_t ratio_used = 0, goal_used = 0;
            row.ratio = std::stod(ratio, &ratio_used);
            row.goal = std::stod(goal, &goal_used);
            if (ratio_used != ratio.size() || goal_used != goal.size()) throw std::invalid_argument(line);
        } catch (const std::exception&) {
            std::cerr << panel_host::printable_message(argv[1]) << ":" << number
                      << ": the ratio and the goal must be numbers\n";
            return 2;
        }
        // Written as a negated "greater than" so that NaN, which stod accepts, is refused along
        // with zero and negative values.
        if (!(row.ratio > 0) || !(row.goal > 0) || (kind != "max" && kind != "min")) {
            std::cerr << panel_host::printable_message(argv[1]) << ":" << number
                      << ": a positive ratio and goal, and max or min\n";
            return 2;
        }
        row.at_most = kind == "max";
        rows.push_back(row);
    }
    // Three rows give 70 + 102 + 50 = 222 pixels; the last 50 hold the scale's labels. A file
    // without rows still yields a picture with the bare grid.
    int height = kTop + static_cast<int>(rows.size()) * kRowHeight + 50;
    // Cairo hands back an object in an error state instead of null, and drawing on it does
    // nothing. A surface that could not be made therefore shows up as the status of the PNG
    // writing below.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height);
    cairo_t* cr = cairo_create(surface);
    // A new image surface starts out black, so the white ground has to be painted first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 20, 32);
    cairo_show_text(cr, "Each figure against its goal (1 = the goal; left of it is met)");
    cairo_set_font_size(cr, 13);

    // Grid: decades of the scale.
    int bottom = kTop + static_cast<int>(rows.size()) * kRowHeight;
    // Repeated multiplication may land slightly above 100; the slack of 1.001 keeps the last of
    // the five lines.
    for (double v = kLow; v <= kHigh * 1.001; v *= 10) {
        double x = x_of(v);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x, kTop - 8);
        cairo_line_to(cr, x, bottom);
        cairo_stroke(cr);
        std::ostringstream label;
        label << v;
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_move_to(cr, x - 10, bottom + 20);
        cairo_show_text(cr, label.str().c_str());
    }
    // The goal line, under the bars and their ratios.
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x_of(1.0), kTop - 12);
    cairo_line_to(cr, x_of(1.0), bottom);
    cairo_stroke(cr);
    cairo_move_to(cr, x_of(1.0) - 14, kTop - 16);
    cairo_show_text(cr, "goal");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        double y = kTop + static_cast<double>(i) * kRowHeight;
        // A figure exactly on its goal counts as met.
        bool met = row.against_goal() <= 1.0;
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, 12, y + 21);
        cairo_show_text(cr, row.figure.c_str());
        double x0 = x_of(kLow), x1 = x_of(row.against_goal());
        if (met)
            cairo_set_source_rgb(cr, 0.22, 0.62, 0.30);
        else
            cairo_set_source_rgb(cr, 0.80, 0.22, 0.18);
        // At or below 0.01 the bar would have no width, so it is drawn at least 2 pixels wide to
        // stay visible.
        cairo_rectangle(cr, x0, y + 6, std::max(2.0, x1 - x0), kRowHeight - 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        std::string text = row.text + (met ? "" : " (missed)");
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        double tx = x1 + 6;
        // Text that would run past the right margin moves inside the bar, in white. A bar ending
        // at 1340 starts its text at 1346, so anything wider than 50 pixels is moved.
        if (tx + extents.x_advance > kWidth - 4) {
            tx = x1 - extents.x_advance - 6;
            cairo_set_source_rgb(cr, 1, 1, 1);
        }
        // Only text outside the bar gets a white patch, which keeps the grid and goal lines from
        // crossing the letters. The save and restore bring back the dark colour for the text
        // itself.
        if (tx > x1) {
            cairo_save(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, tx - 2, y + 7, extents.x_advance + 4, kRowHeight - 14);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_move_to(cr, tx, y + 21);
        cairo_show_text(cr, text.c_str());
    }

    // Into memory, then written whole or not at all.
    std::string png;
    // Cairo delivers the PNG in pieces; the lambda captures nothing, so it can serve as a C
    // callback, and reaches the string through the pointer passed last.
    cairo_status_t written = cairo_surface_write_to_png_stream(
        surface,
        [](void* into, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The output file is touched only when the encoding succeeded; an empty string from either
    // path means success.
    std::string error = written != CAIRO_STATUS_SUCCESS
                            ? std::string(argv[2]) + ": cannot be written (" + cairo_status_to_string(written) + ")"
                            : panel_host::write_file(argv[2], png);
    if (!error.empty()) {
        std::cerr << panel_host::printable_message(error) << "\n";
        return 2;
    }
    return 0;
}
