// The simulator's folder as its own file lookups see it: every name found
// whatever its letter case, an aircraft found by its folder or by the title
// its aircraft.cfg gives it, and its panel found as the simulator finds it
// (the panel= suffix of the aircraft's entry, then the alias= chain of
// panel files that only stand for another aircraft's panel).
#pragma once

#include <string>
#include <vector>

namespace panel_host {

// A [section] of a simulator configuration file and its key=value lines,
// keys in lower case.
struct ConfigEntry {
    std::string key;
    std::string value;
    int line = 0;
};

struct ConfigSection {
    std::string name;  // lower case
    int line = 0;
    std::vector<ConfigEntry> entries;
    // The first value of `key` (lower case), or empty.
    std::string value(const std::string& key) const;
};

// The sections of a configuration file in the simulator's forms (comments
// after // or ;, a byte-order mark, CR LF, keys in any letter case, values
// in quotes or without), in the order of the file. A value in quotes is
// what stands between them: `panel=""` is the empty value.
std::vector<ConfigSection> read_config(const std::string& text);

class SimFolder {
  public:
    // `root` as given on the command line; ok() false when it is no folder.
    explicit SimFolder(std::string root);

    const std::string& root() const { return root_; }
    // Why the folder cannot be used; empty when it can.
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // The entry at `relative` below `base` (parts separated by / or \),
    // each part found whatever its letter case, as the simulator's file
    // system finds it; empty when a part is missing.
    static std::string find(const std::string& base, const std::string& relative);
    // As find, below the root.
    std::string find(const std::string& relative) const { return find(root_, relative); }

    // Whether `path` lies inside the folder once links and .. are resolved.
    bool holds(const std::string& path) const;
    // The first part of `path` below the folder that is a link, as one
    // line: "Gauges: is a link (a symbolic link or a junction) to TARGET".
    // Empty when none is. A link is a symbolic link or a junction, on
    // Windows any reparse point that stands for another name, and a name
    // whose file opens as another (Wine shows a Unix link to a file so).
    // The parts checked begin where the path first reaches the folder: the
    // folder itself may be a link, since the pilot named it. Nothing below
    // a missing part is looked at (nothing stands there).
    std::string link_on(const std::string& path) const;
    // `path` from the root, in the platform's separators ("Gauges\x.gau"
    // on Windows); `path` itself when it lies elsewhere.
    std::string shown(const std::string& path) const;
    // `path` from the root with / between parts: how manifests store it.
    std::string relative(const std::string& path) const;

  private:
    std::string root_;
    std::string canonical_;  // the root with links and .. resolved
    std::string error_;
};

// Where an aircraft's panel was found, and how.
struct AircraftPanel {
    std::string aircraft_dir;  // the aircraft's folder
    std::string title;         // its aircraft.cfg entry's title=, when it has one
    std::string panel_dir;     // the folder whose panel.cfg holds the panel
    std::string panel_file;    // that panel.cfg
    // How the lookup went, a line each: the entry taken, a panel file that
    // is an alias of another, a name found in another letter case.
    std::vector<std::string> steps;
    std::string error;        // why no panel was found; empty when one was
    bool alias_loop = false;  // the error is a chain of aliases that comes back on itself
    bool ok() const { return error.empty(); }
};

// The aircraft `aircraft` names (its folder, absolute or below the
// simulator's Aircraft folder, or the title= of an [fltsim.N] entry of an
// aircraft.cfg below Aircraft or SimObjects/Airplanes, its Latin-1 letters
// matched whether `aircraft` is Latin-1 or UTF-8) and its panel. Refuses a
// title two entries give, a folder outside the simulator's, an alias that
// leads out of it, and an alias chain that comes back on itself.
AircraftPanel find_aircraft_panel(const SimFolder& sim, const std::string& aircraft);

// An aircraft entry, [fltsim.N] of an aircraft.cfg, and its folder.
struct PanelUser {
    std::string title;
    std::string aircraft_dir;
    std::string cfg;
    int number = 0;  // the N of [fltsim.N]
};

// Every aircraft entry below Aircraft and SimObjects/Airplanes whose panel,
// found as the simulator finds it (its panel=, then the alias= chain), is
// `panel_file`: the aircraft a change of that panel shows in. By folder
// name, then by N; an entry whose panel cannot be found is none of them.
std::vector<PanelUser> aircraft_flying_with(const SimFolder& sim, const std::string& panel_file);

// The module file a gauge line's module names, as the simulator looks for
// it: MODULE.gau in the aircraft's panel folder, then in the simulator's
// Gauges folder, or in a folder below either (Radios\Stack:
// Gauges/Radios/Stack.gau), each part whatever its letter case, never above
// them; empty when neither holds it.
std::string find_gauge_module(const SimFolder& sim, const std::string& panel_dir, const std::string& module);

// The platform's separator between the parts of a path shown to a pilot.
std::string with_platform_separators(std::string path);

}  // namespace panel_host
