// The panel file's text as its reader takes it in: the lines into sections
// of key=value entries (comments, a byte-order mark and line ends as
// people's editors leave them), and the forms of its values (sizes, whole
// numbers, fractions, colours, names, numbered keys). A value that is
// plainly broken stops the reading with a PanelError at its line. Private
// to sim/: the sections' reader (panel_sections.h) builds the layout.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/panel_file.h"

namespace panel_host::panel_text {

// What stops the reading: the line (0: the file has none) and what is wrong.
struct PanelError {
    int line = 0;
    std::string what;
};

[[noreturn]] void fail_at(int line, const std::string& what);

// What the reader passes over or reads otherwise than asked: the line,
// and what.
using Notes = std::vector<std::pair<int, std::string>>;

// A key=value line of a section.
struct Entry {
    std::string key;  // lower case
    std::string value;
    int line = 0;
};

struct Section {
    std::string name;  // as written
    std::string key;   // lower case
    int line = 0;
    std::vector<Entry> entries;
};

struct Sections {
    std::vector<Section> sections;
    int last_line = 0;  // 0: the file has no line
};

// The file's sections in the order they stand, with their entries; a line
// that is neither a section nor an entry of one is a note.
Sections split_sections(const std::string& text, Notes& notes);

// Module and gauge names: what a file name may hold, without a folder, so a
// module is looked up in the gauge folder and never elsewhere. Blanks are
// part of a name (Trainer!Heading Indicator).
bool is_name(const std::string& text);

// A module as a gauge line names it: a name, or names apart by a backslash
// or '/' for a module in a folder below the gauges folder (Radios\Stack),
// never above it.
bool is_module_path(const std::string& text);

// A whole decimal number, 0 to kMaxPanelSize, as the format writes them.
int parse_size(const std::string& word, int line, const std::string& what);

// A whole number, possibly negative, within lowest .. highest.
int parse_whole(const std::string& word, int line, const std::string& what, int lowest, int highest);

// A decimal fraction of the screen, 0 to `highest`; `above_zero` refuses 0.
double parse_fraction(const std::string& word, int line, const std::string& what, double highest, bool above_zero);

// The fields of a value; an empty value is one empty field, which every
// reader of a number refuses.
std::vector<std::string> split(const std::string& text, char separator);

// KEY=red,green,blue as 0xRRGGBB.
PanelColour parse_colour(const std::string& value, int line, const std::string& key);

// The NN of a numbered key or section (gaugeNN, WindowNN) as the simulator
// names them: the number in two digits at least, without further leading
// zeros. `written` tells a number written otherwise (gauge5, gauge005),
// which the simulator does not read.
std::optional<int> numbered(const std::string& key, const std::string& prefix, bool* written = nullptr);

}  // namespace panel_host::panel_text
