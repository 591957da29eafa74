// Lookups in the simulator's folder: names whatever their letter case, the
// aircraft by folder or title, its panel through panel= and alias=.
#include "install/sim_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "common/file_checks.h"
#include "common/text_file.h"
#include "common/words.h"
#include "layout/panel_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>

#include <cstdlib>
#endif

namespace panel_host {

namespace {

namespace fs = std::filesystem;

// Splits at either slash and drops empty parts and ".", so "Gauges//./x.gau" gives "Gauges" and
// "x.gau". A ".." is kept as a part of its own, for the callers to refuse.
std::vector<std::string> parts_of(const std::string& relative) {
    std::vector<std::string> parts;
    std::string part;
    // The "/" added at the end closes the last part, so nothing is left over after the loop.
    for (char c : relative + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    return parts;
}

// Two real paths, in generic form, compared as the platform compares names.
bool same_path(const std::string& a, const std::string& b) {
#if defined(_WIN32)
    return lower(a) == lower(b);
#else
    return a == b;
#endif
}

// Whether the real path `path` is `folder` or lies below it.
bool path_within(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() < folder.size() || !same_path(path.substr(0, folder.size()), folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

#if defined(_WIN32)
// The path an existing entry opens as, every link followed, in generic form
// ("C:/x", "//server/share/x"); empty when it cannot be opened. The
// runtime's std::filesystem follows no link on Windows, so the handle says.
std::string real_path(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "";
    char buffer[MAX_PATH * 4];
    DWORD length = GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length == 0 || length >= sizeof buffer) return "";
    std::string text(buffer, length);
    if (text.rfind("\\\\?\\UNC\\", 0) == 0)
        text = "\\\\" + text.substr(8);
    else if (text.rfind("\\\\?\\", 0) == 0)
        text = text.substr(4);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.size() > 3 && text.back() == '/') text.pop_back();
    return text;
}
#else
std::string real_path(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return "";
    std::string text(real);
    std::free(real);
    return text;
}
#endif

// What stands at a part of a path, looked at without following it: nothing,
// a link, or an entry of its own, whose real path is then `real`.
// `folder_real` is the real path of the folder it stands in.
enum class PartKind { missing, link, entry };

PartKind part_at(const std::string& path, const std::string& folder_real, std::string& real) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PartKind::missing;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    // A junction or a symbolic link is a reparse point whose tag stands for
    // another name; data reparse points (files kept in a cloud, deduplicated
    // ones) are files of their own. Wine shows a Unix link to a folder as a
    // reparse point with no tag.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (search == INVALID_HANDLE_VALUE || found.dwReserved0 == 0 || IsReparseTagNameSurrogate(found.dwReserved0)))
        return PartKind::link;
    real = real_path(path);
    // It cannot be opened to tell: what is done there fails by itself.
    if (real.empty() || search == INVALID_HANDLE_VALUE) return PartKind::entry;
    // Wine shows a Unix link to a file as a plain file: it opens as another.
    std::string own = folder_real + (folder_real.back() == '/' ? "" : "/") + found.cFileName;
    return same_path(real, own) ? PartKind::entry : PartKind::link;
#else
    (void)folder_real;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return PartKind::missing;
    if (S_ISLNK(info.st_mode)) return PartKind::link;
    real = real_path(path);
    return PartKind::entry;
#endif
}

// The path with links and .. resolved as far as it exists, in generic form.
std::string resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
#if defined(_WIN32)
    // The deepest part that exists resolved by its handle, the rest added
    // as it stands.
    fs::path head = absolute.lexically_normal();
    std::vector<fs::path> rest;
    std::string real = real_path(head.string());
    while (real.empty() && head.has_relative_path()) {
        rest.push_back(head.filename());
        head = head.parent_path();
        real = real_path(head.string());
    }
    fs::path canonical = real.empty() ? absolute.lexically_normal() : fs::path(real);
    if (!real.empty())
        for (auto part = rest.rbegin(); part != rest.rend(); ++part) canonical /= *part;
#else
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error) canonical = absolute.lexically_normal();
#endif
    std::string text = canonical.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool is_folder(const std::string& path) { return file_status(path).kind == FileKind::folder; }

}  // namespace

// A key with nothing after its = reads the same as a key that is not there.
std::string ConfigSection::value(const std::string& key) const {
    for (const auto& entry : entries)
        if (entry.key == key) return entry.value;
    return "";
}

std::vector<ConfigSection> read_config(const std::string& text) {
    std::vector<ConfigSection> sections;
    std::string body = text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
    std::istringstream lines(body);
    std::string raw;
    for (int line = 1; std::getline(lines, raw); ++line) {
        const std::size_t comment = std::min(raw.find("//"), raw.find(';'));
        std::string content = trim(raw.substr(0, comment));
        if (content.empty()) continue;
        if (content.front() == '[' && content.back() == ']') {
            sections.push_back(ConfigSection{lower(trim(content.substr(1, content.size() - 2))), line, {}});
            continue;
        }
        auto equals = content.find('=');
        if (equals == std::string::npos || sections.empty()) continue;
        std::string value = trim(content.substr(equals + 1));
        if (!value.empty() && value.front() == '"') {
            // A value in quotes, as most aircraft write theirs: the quotes
            // are no part of it, a ; or // between them is, and what follows
            // the closing one is a comment. Without a closing quote the
            // value runs to the comment.
            const std::size_t open = raw.find('"', raw.find('='));
            const std::size_t close = raw.find('"', open + 1);
            value = close == std::string::npos ? value.substr(1) : raw.substr(open + 1, close - open - 1);
        }
        sections.back().entries.push_back(ConfigEntry{lower(trim(content.substr(0, equals))), value, line});
    }
    return sections;
}

// Trailing separators are cut before anything is joined to the root. A bad folder does not throw:
// the reason goes into error_, and callers ask ok().
SimFolder::SimFolder(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && (root_.back() == '/' || root_.back() == '\\')) root_.pop_back();
    if (auto why = not_a_folder(root_); !why.empty())
        error_ = root_ + ": " + why + "; --sim names the simulator's folder (the one that holds Gauges and Aircraft)";
    canonical_ = resolved(root_);
}

// Goes down one part at a time, taking the spelling found on disk at each level. An empty
// `relative` gives `base` back.
std::string SimFolder::find(const std::string& base, const std::string& relative) {
    std::string path = base;
    for (const auto& part : parts_of(relative)) {
        // A ".." could climb above `base`, so the whole lookup gives nothing.
        if (part == "..") return "";
        // Each part is looked up in a folder, so only the last may be a file. The result can be of
        // either kind, and callers that need one kind check it.
        if (!is_folder(path)) return "";
        path = find_in_folder(path, part);
        if (path.empty()) return "";
    }
    return path;
}

bool SimFolder::holds(const std::string& path) const { return path_within(resolved(path), canonical_); }

std::string SimFolder::link_on(const std::string& path) const {
    const std::string root = real_path(root_);
    std::error_code error;
    fs::path whole = fs::absolute(fs::path(path), error);
    if (root.empty() || error) return "";
#if defined(_WIN32)
    // Windows takes .. out of a path by its letters before it looks.
    whole = whole.lexically_normal();
#endif
    fs::path part;
    std::string folder_real;  // of the part before, once the path is in the folder
    for (const auto& name : whole) {
        part /= name;
        if (name.empty() || name == "." || !part.has_root_directory()) continue;
        if (folder_real.empty()) {
            // Up to the simulator's folder, as the pilot named it.
            std::string real = real_path(part.string());
            if (path_within(real, root)) folder_real = real;
            continue;
        }
        std::string real;
        switch (part_at(part.string(), folder_real, real)) {
            case PartKind::missing: return "";
            case PartKind::entry: folder_real = real.empty() ? folder_real + "/" + name.string() : real; continue;
            case PartKind::link: break;
        }
        // Named from the simulator's folder where the path runs through it.
        std::string shown = part.generic_string();
        std::string named = fs::absolute(fs::path(root_), error).lexically_normal().generic_string();
        while (named.size() > 1 && named.back() == '/') named.pop_back();
        if (shown.size() > named.size() + 1 && path_within(shown, named)) shown = shown.substr(named.size() + 1);
        std::string target = real_path(part.string());
#if !defined(_WIN32)
        if (target.empty()) target = fs::read_symlink(part, error).string();
#endif
        return with_platform_separators(shown) + ": is a link (a symbolic link or a junction)" +
               (target.empty() ? std::string(" that leads nowhere") : " to " + with_platform_separators(target));
    }
    return "";
}

// Both sides are resolved before they are compared, so a link inside the folder gives the place it
// leads to. Lower case serves the Windows comparison only; the result keeps its letters.
std::string SimFolder::relative(const std::string& path) const {
    std::string inside = resolved(path);
    std::string root = canonical_;
#if defined(_WIN32)
    bool under = lower(inside).rfind(lower(root) + "/", 0) == 0;
#else
    bool under = inside.rfind(root + "/", 0) == 0;
#endif
    // A path that lies elsewhere comes back as it was given, not in its resolved form.
    if (!under) return inside == root ? "." : path;
    return inside.substr(root.size() + 1);
}

std::string SimFolder::shown(const std::string& path) const { return with_platform_separators(relative(path)); }

std::string find_gauge_module(const SimFolder& sim, const std::string& panel_dir, const std::string& module) {
    for (const std::string& folder : {panel_dir, sim.find("Gauges")}) {
        if (folder.empty()) continue;
        std::string path = find_below(folder, module + ".gau");
        if (!path.empty() && file_status(path).kind == FileKind::regular) return path;
    }
    return "";
}

std::string with_platform_separators(std::string path) {
#if defined(_WIN32)
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

namespace {

struct Entry {
    std::string title;
    std::string panel;  // panel= suffix
};

// The [fltsim.N] entries of an aircraft.cfg, by N.
std::vector<std::pair<int, Entry>> aircraft_entries(const std::string& cfg) {
    std::vector<std::pair<int, Entry>> entries;
    std::string text;
    // An aircraft.cfg that cannot be read counts as one without entries, so a search by title goes
    // on to the next aircraft.
    if (!read_text_file(cfg, "aircraft file", text).empty()) return entries;
    for (const auto& section : read_config(text)) {
        if (section.name.rfind("fltsim.", 0) != 0) continue;
        std::string digits = section.name.substr(7);
        // With four digits at most, std::stoi below cannot overflow or throw. Sections such as
        // [fltsim.x] are skipped.
        if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            continue;
        entries.emplace_back(std::stoi(digits), Entry{section.value("title"), section.value("panel")});
    }
    // The callers take the front entry as the aircraft's first. Being stable, the sort keeps two
    // sections of the same number in file order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

// The alias= of a panel file's [fltsim] section, or empty.
std::string alias_of(const std::string& panel_file, std::string& error) {
    std::string text;
    // An empty result has two meanings: with `error` set the file could not be read, without it
    // the panel is a real one and no alias.
    if (auto why = read_text_file(panel_file, "panel file", text); !why.empty()) {
        error = panel_file + ": " + why;
        return "";
    }
    // The first [fltsim] section decides, even when it has no alias= line.
    for (const auto& section : read_config(text))
        if (section.name == "fltsim") return section.value("alias");
    return "";
}

// Latin-1 text in lower case: ASCII letters and the accented capitals
// (0xC0-0xDE, the multiplication sign 0xD7 aside).
std::string latin1_lower(std::string text) {
    for (char& c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
            c = static_cast<char>(byte + 0x20);
    }
    return text;
}

// UTF-8 text in Latin-1 bytes; nothing when it is no UTF-8, or holds a
// character Latin-1 does not have.
std::optional<std::string> utf8_as_latin1(const std::string& text) {
    std::string latin1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            latin1.push_back(text[i]);
            continue;
        }
        // Two bytes, 110000xx 10xxxxxx, for U+0080 to U+00FF.
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 == text.size()) return std::nullopt;
        auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        latin1.push_back(static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F)));
        ++i;
    }
    return latin1;
}

// Whether an aircraft.cfg title (its bytes Latin-1, as the simulator writes
// them) is the title a pilot gave, in any letter case: given in the same
// bytes, or in UTF-8 as a command line may give it.
bool same_title(const std::string& title, const std::string& wanted) {
    const std::string have = latin1_lower(trim(title));
    if (have == latin1_lower(trim(wanted))) return true;
    auto latin1 = utf8_as_latin1(trim(wanted));
    return latin1 && have == latin1_lower(*latin1);
}

// The lookup of an aircraft's panel as the simulator makes it, in steps:
// each notes what it found (`steps`), and one that cannot go on sets the
// error and returns false.
class PanelLookup {
  public:
    explicit PanelLookup(const SimFolder& sim) : sim_(sim), aircraft_root_(sim.find("Aircraft")) {}

    AircraftPanel run(const std::string& aircraft) {
        if (!find_aircraft(aircraft)) return found_;
        find_panel();
        return found_;
    }

    // The panel file of the entry of `folder` whose panel= is `suffix`;
    // empty where the simulator would find none.
    std::string panel_of(const std::string& folder, const std::string& suffix) {
        found_ = AircraftPanel{};
        found_.aircraft_dir = folder;
        panel_suffix_ = suffix;
        find_panel();
        return found_.ok() ? found_.panel_file : "";
    }

    // The folders whose aircraft are found by title: Aircraft, and
    // SimObjects/Airplanes where the simulator has one.
    std::vector<std::string> title_roots() const {
        std::vector<std::string> roots;
        for (const std::string& root : {aircraft_root_, sim_.find("SimObjects/Airplanes")})
            if (!root.empty() && is_folder(root)) roots.push_back(root);
        return roots;
    }

    // The folders in `root`, in name order.
    static std::vector<std::string> folders_in(const std::string& root) {
        std::vector<std::string> folders;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root, error))
            if (is_folder(entry.path().string())) folders.push_back(entry.path().string());
        std::sort(folders.begin(), folders.end());
        return folders;
    }

  private:
    void step(const std::string& line) { found_.steps.push_back(line); }

    // The entry's panel folder, then the alias chain.
    void find_panel() {
        std::string panel_name = panel_suffix_.empty() ? "panel" : "panel." + panel_suffix_;
        std::string panel_dir = SimFolder::find(found_.aircraft_dir, panel_name);
        if (panel_dir.empty() || !is_folder(panel_dir)) {
            found_.error =
                sim_.shown(found_.aircraft_dir) + ": has no folder " + panel_name + " (its panel= asks for it)";
            return;
        }
        spelt(panel_name, panel_dir);
        follow_aliases(panel_dir);
    }

    void spelt(const std::string& wanted, const std::string& path) {
        std::string name = fs::path(path).filename().string();
        if (name != wanted)
            step(wanted + " found as " + sim_.shown(path) + " (the simulator finds names in any letter case)");
    }

    // The link a path outside the simulator's folder leads through, as
    // " (LINK: is a link ...)"; empty when it does not.
    std::string by_link(const std::string& path) const {
        std::string link = sim_.link_on(path);
        return link.empty() ? "" : " (" + link + ")";
    }

    bool fail(const std::string& why) {
        found_.error = why;
        return false;
    }

    // The aircraft's folder: a folder path, else a folder of Aircraft, else
    // an entry's title; and the panel its entry asks for.
    bool find_aircraft(const std::string& aircraft) {
        if (is_folder(aircraft)) {
            if (!sim_.holds(aircraft))
                return fail(aircraft + ": lies outside the simulator's folder " + sim_.root() + by_link(aircraft) +
                            "; --aircraft names an aircraft of that simulator");
            found_.aircraft_dir = aircraft;
        } else if (!aircraft_root_.empty() && !SimFolder::find(aircraft_root_, aircraft).empty() &&
                   is_folder(SimFolder::find(aircraft_root_, aircraft))) {
            found_.aircraft_dir = SimFolder::find(aircraft_root_, aircraft);
            if (!sim_.holds(found_.aircraft_dir))
                return fail(aircraft + ": leads outside the simulator's folder " + sim_.root() +
                            by_link(found_.aircraft_dir));
        } else {
            return find_by_title(aircraft);
        }
        take_first_entry();
        return true;
    }

    // The one [fltsim.N] entry whose title= is `aircraft`, in any aircraft
    // folder below Aircraft or SimObjects/Airplanes. Two entries of one
    // title are refused: the tools would not know which panel to change.
    bool find_by_title(const std::string& aircraft) {
        struct Match {
            std::string folder, cfg;
            int number;
            Entry entry;
        };
        std::vector<Match> matches;
        for (const auto& root : title_roots())
            for (const auto& folder : folders_in(root)) {
                std::string cfg = SimFolder::find(folder, "aircraft.cfg");
                if (cfg.empty()) continue;
                for (const auto& [number, entry] : aircraft_entries(cfg))
                    if (same_title(entry.title, aircraft)) matches.push_back(Match{folder, cfg, number, entry});
            }
        auto named = [&](const Match& match) {
            return sim_.shown(match.cfg) + " [fltsim." + std::to_string(match.number) + "]";
        };
        if (matches.size() > 1) {
            std::string all;
            for (std::size_t i = 0; i < matches.size(); ++i)
                all += (i == 0 ? "" : i + 1 == matches.size() ? " and " : ", ") + named(matches[i]);
            return fail(trim(aircraft) + ": " + std::to_string(matches.size()) + " aircraft entries have this title: " +
                        all + "; give each a title of its own, or name the aircraft by its folder");
        }
        if (matches.empty()) {
            std::string where;
            for (const auto& root : title_roots()) where += (where.empty() ? "" : " or ") + sim_.shown(root);
            return fail(aircraft + ": no such aircraft: no folder of that name in " +
                        (aircraft_root_.empty() ? sim_.root() + " (which has no Aircraft folder)"
                                                : sim_.shown(aircraft_root_)) +
                        " and no [fltsim.N] entry with title=" + aircraft + " in an aircraft.cfg " +
                        (where.empty() ? "there" : "below " + where));
        }
        const Match& match = matches.front();
        found_.aircraft_dir = match.folder;
        found_.title = match.entry.title;
        panel_suffix_ = match.entry.panel;
        step("aircraft \"" + match.entry.title + "\": " + named(match) + ", panel=" + match.entry.panel);
        return true;
    }

    // A folder: its first entry says which panel it flies with.
    void take_first_entry() {
        std::string cfg = SimFolder::find(found_.aircraft_dir, "aircraft.cfg");
        if (cfg.empty()) return;
        auto entries = aircraft_entries(cfg);
        if (entries.empty()) return;
        found_.title = entries.front().second.title;
        panel_suffix_ = entries.front().second.panel;
        step("aircraft \"" + found_.title + "\": " + sim_.shown(cfg) + " [fltsim." +
             std::to_string(entries.front().first) + "], panel=" + panel_suffix_);
    }

    // From `panel_dir` along the alias= lines to the panel file that is no
    // alias, within the simulator's folder and without coming back.
    void follow_aliases(std::string panel_dir) {
        std::vector<std::string> chain;
        std::set<std::string> visited;
        for (;;) {
            if (!sim_.holds(panel_dir)) {
                fail((chain.empty() ? sim_.shown(found_.aircraft_dir) + ": its panel folder"
                                    : chain.back() + ": its alias") +
                     " leads outside the simulator's folder, to " + panel_dir + by_link(panel_dir));
                return;
            }
            std::string panel_file = SimFolder::find(panel_dir, "panel.cfg");
            if (panel_file.empty()) {
                fail(sim_.shown(panel_dir) + ": has no panel.cfg");
                return;
            }
            spelt("panel.cfg", panel_file);
            std::string key = lower(sim_.relative(panel_file));
            chain.push_back(sim_.shown(panel_file));
            if (!visited.insert(key).second) {
                std::string loop;
                for (const auto& link : chain) loop += (loop.empty() ? "" : " -> ") + link;
                fail("the panel files' alias= lines come back on themselves: " + loop +
                     "; the simulator finds no panel (point one of them at a real panel folder)");
                found_.alias_loop = true;
                return;
            }
            std::string error;
            std::string alias = alias_of(panel_file, error);
            if (!error.empty()) {
                fail(error);
                return;
            }
            if (alias.empty()) {
                found_.panel_dir = panel_dir;
                found_.panel_file = panel_file;
                return;
            }
            std::optional<std::string> target = alias_target(panel_file, alias);
            if (!target) return;
            step(sim_.shown(panel_file) + " is an alias of " + sim_.shown(*target) + " (alias=" + alias + ")");
            panel_dir = *target;
        }
    }

    // The folder an alias= names below Aircraft; nothing, the error set,
    // where it climbs out or names none.
    std::optional<std::string> alias_target(const std::string& panel_file, const std::string& alias) {
        std::string target = aircraft_root_.empty() ? "" : SimFolder::find(aircraft_root_, alias);
        bool climbs = false;
        for (const auto& part : parts_of(alias)) climbs = climbs || part == "..";
        if (climbs) {
            fail(sim_.shown(panel_file) + ": alias=" + alias +
                 " climbs out of the Aircraft folder; the simulator reads it below Aircraft");
            return std::nullopt;
        }
        if (target.empty() || !is_folder(target)) {
            fail(sim_.shown(panel_file) + ": alias=" + alias + " names no folder below " +
                 (aircraft_root_.empty() ? "Aircraft" : sim_.shown(aircraft_root_)));
            return std::nullopt;
        }
        return target;
    }

    const SimFolder& sim_;
    const std::string aircraft_root_;
    AircraftPanel found_;
    std::string panel_suffix_;  // the entry's panel=: the panel folder is panel.SUFFIX
};

}  // namespace

AircraftPanel find_aircraft_panel(const SimFolder& sim, const std::string& aircraft) {
    return PanelLookup(sim).run(aircraft);
}

std::vector<PanelUser> aircraft_flying_with(const SimFolder& sim, const std::string& panel_file) {
    auto key = [&](const std::string& path) {
#if defined(_WIN32)
        return lower(sim.relative(path));
#else
        return sim.relative(path);
#endif
    };
    const std::string wanted = key(panel_file);
    std::vector<PanelUser> users;
    PanelLookup lookup(sim);
    for (const auto& root : lookup.title_roots())
        for (const auto& folder : PanelLookup::folders_in(root)) {
            std::string cfg = SimFolder::find(folder, "aircraft.cfg");
            if (cfg.empty()) continue;
            for (const auto& [number, entry] : aircraft_entries(cfg)) {
                std::string found = lookup.panel_of(folder, entry.panel);
                if (!found.empty() && key(found) == wanted)
                    users.push_back(PanelUser{entry.title, folder, cfg, number});
            }
        }
    return users;
}

}  // namespace panel_host
