// The grammar of `expect`, the scenario's assertions, as tables:
// `expect WHAT` (expect.cpp), else `expect NAME WHAT` of a gauge, else
// `expect NAME INDEX PROPERTY` of one of its elements (expect_gauge.cpp);
// `expect feed WHAT` of the feed (expect_feed.cpp).
// The messages that list the forms, and the words that cannot name a
// gauge, are made from the tables.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "scenario/commands.h"

namespace panel_host {

std::span<const Command> expect_forms();   // expect WHAT ...
std::span<const Command> gauge_forms();    // expect NAME WHAT ...
std::span<const Command> element_forms();  // expect NAME INDEX PROPERTY ...
std::span<const Command> feed_forms();     // expect feed WHAT ... (expect_feed.cpp)

// `expect NAME ...`, once word 1 is no form of the first table.
Action read_gauge_expect(Line& line);
// `expect feed WHAT ...`.
Action read_feed_expect(Line& line);

// Values the gauges compute compare exactly, as the gauges compare them;
// geometry the host computes (needle directions, slider offsets) within
// kGeometryTolerance. An explicit "~T" last on the line sets the tolerance.
constexpr double kGeometryTolerance = 1e-6;

// The "~T" that ends the line, taken off it; else `by_default`.
double tolerance_of(Line& line, double by_default);
// " (exactly)", " (within T)".
std::string within_text(double tolerance);
// NaN matches NaN, an infinity only itself.
bool close_to(double actual, double expected, double tolerance);

}  // namespace panel_host
