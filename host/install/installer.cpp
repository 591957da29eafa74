// gauge-install: the copies and the panel's merge planned whole, shown, and
// only then made, each change kept first.
#include "install/installer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/pixel_box.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "common/words.h"
#include "install/backup.h"
#include "install/module_record.h"
#include "install/panel_merge.h"
#include "install/sim_folder.h"
#include "layout/panel_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace panel_host {

namespace {

namespace fs = std::filesystem;

// The files an install copies: modules, sounds, the board, a panel file.
constexpr std::uintmax_t kMaxCopiedFileBytes = 256ull << 20;

// Turns the reader's error text into a yes or no; the reason is dropped, so a caller that reports
// a failure words it itself.
bool read_whole(const std::string& path, std::string& bytes) {
    return read_file_bytes(path, "file", kMaxCopiedFileBytes, bytes).empty();
}

// One file the install puts in place.
struct Copy {
    std::string from;
    std::string to;  // inside the simulator's folder
    // Read while planning and written later by put(), so the bytes compared with the standing file
    // are the ones that land.
    std::string bytes;
    bool exists = false;  // a file stands there (with other bytes, or it is skipped)
};

// The files of `folder` with the extension `suffix`, sorted.
std::vector<std::string> files_with(const std::string& folder, const std::string& suffix) {
    // `suffix` must be given in lower case, since only the file's name is lowered before the
    // comparison: "ALT.GAU" matches ".gau".
    std::vector<std::string> files;
    std::error_code error;
    // With the error code passed, a folder that is missing or cannot be opened gives an empty list
    // instead of an exception; an absent sounds folder thus means no sounds to copy.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // The name must be longer than the suffix, so a file called just ".gau" is not taken.
        if (name.size() > suffix.size() && lower(name.substr(name.size() - suffix.size())) == suffix &&
            file_status(entry.path().string()).kind == FileKind::regular)
            files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting keeps the printed plan and the order of copying the
    // same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// One run of the installer. read_ours() fills the description of our files, merge_panel() works
// out the new panel text, plan() collects copies in copies_, and put() writes them. The steps
// share their results through the members, so their order in run() is part of the design. The
// options are held by reference and must outlive the object.
class Installer {
  public:
    Installer(const InstallOptions& args, std::ostream& out, std::ostream& err)
        : args_(args), sim_(args.sim), out_(out), err_(err) {}

    // Returns 0 when installed, when nothing needed doing and after a dry run, 2 on a failure; for
    // an undo, whatever undo_latest returns.
    int run() {
        if (!sim_.ok()) return fail(sim_.error());
        // Comes before read_ours() and the aircraft search, so an undo needs neither our shipped
        // files nor a panel that can be found.
        if (args_.undo) return undo_latest(sim_, out_, err_);
        if (auto why = read_ours(); !why.empty()) return fail(why);
        AircraftPanel panel = find_aircraft_panel(sim_, args_.aircraft);
        if (!panel.ok()) return fail(panel.error);
        for (const auto& step : panel.steps) out_ << printable_message(step) << "\n";
        out_ << "panel: " << printable_message(sim_.shown(panel.panel_file)) << "\n";
        say_who_else_flies_with(panel);

        // The panel is used in two forms: the parsed layout tells the merge what is there, and the
        // raw text is what it edits and what the result is compared with.
        PanelRead read = read_panel(panel.panel_file);
        if (!read.ok()) return fail(read.error + " (the panel is left as it is)");
        std::string text;
        if (!read_whole(panel.panel_file, text)) return fail(panel.panel_file + ": cannot be read");
        // Must be set before merge_panel, whose callback shape_of() looks up modules starting from
        // this folder.
        panel_dir_ = panel.panel_dir;
        PanelMerge merge =
            merge_panel(text, read.layout, ours_, args_.main,
                        [&](const std::string& module, const std::string& gauge) { return shape_of(module, gauge); });
        if (!merge.ok()) return fail(merge.error + " (nothing was changed)");

        // Every copy and change planned and checked before the first is made.
        const std::string gauges = target_folder("Gauges");
        const std::string sounds = target_folder("SOUND");
        for (const auto& file : files_with(ours_gauges_, ".gau")) plan(file, gauges);
        for (const auto& file : files_with(ours_sounds_, ".wav")) plan(file, sounds);
        if (merge.needs_picture) plan(ours_picture_, panel.panel_dir);
        // Compared as whole text, so a merge that yields the same text leaves the panel out of the
        // writes and the backup.
        const bool panel_changes = merge.text != text;
        // Nothing is written through a link: every path written, and the
        // backup's folder, checked part by part from the simulator's folder.
        std::vector<std::string> written;
        for (const auto& copy : copies_) written.push_back(copy.to);
        if (panel_changes) written.push_back(panel.panel_file);
        // The backup's folder matters just when something will be written, so a run with nothing
        // to change is not refused over it.
        if (!written.empty()) written.push_back(backup_root(sim_));
        for (const auto& path : written)
            if (auto link = sim_.link_on(path); !link.empty())
                return fail(link + "; gauge-install writes nothing through a link, so nothing was changed");
        for (const auto& copy : copies_)
            if (!sim_.holds(copy.to))
                return fail(copy.to + ": lies outside the simulator's folder " + sim_.root() +
                            " (through a link?); nothing was changed");
        if (!sim_.holds(panel.panel_file))
            return fail(panel.panel_file + ": lies outside the simulator's folder; nothing was changed");

        // The plan is printed after the checks above, so a refused run does not list changes
        // first.
        for (const auto& line : merge.kept) out_ << "kept: " << printable_message(line) << "\n";
        for (const auto& copy : copies_)
            out_ << (copy.exists ? "replace " : "add ") << printable_message(sim_.shown(copy.to))
                 << (copy.exists ? " (it differs from ours)" : "") << "\n";
        if (unchanged_ > 0) out_ << unchanged_ << " files in place already, the same as ours\n";
        for (const auto& line : merge.said)
            out_ << (panel_changes ? "change " : "") << printable_message(sim_.shown(panel.panel_file)) << ": "
                 << printable_message(line) << "\n";
        // Placed after the planning and the path checks, so a dry run meets the same refusals as a
        // real one up to this point.
        if (args_.dry_run) {
            if (panel_changes) {
                std::istringstream diff(added_lines_diff(text, merge.text, sim_.shown(panel.panel_file)));
                for (std::string line; std::getline(diff, line);) out_ << printable_message(line) << "\n";
            }
            out_ << "dry run: nothing was changed\n";
            return 0;
        }
        if (copies_.empty() && !panel_changes) {
            out_ << "nothing to do: our gauges are installed in this panel already\n";
            return 0;
        }

        Backup backup(sim_);
        // Gauges, sounds and the board go first and the panel last: if a copy fails, the panel
        // does not yet name files that are not there.
        for (const auto& copy : copies_)
            if (auto why = put(backup, copy.to, copy.bytes, copy.exists); !why.empty())
                return failed_midway(why, backup);
        // Passed as existing, since its text was read above; the old panel is therefore kept
        // before it is overwritten.
        if (panel_changes)
            if (auto why = put(backup, panel.panel_file, merge.text, true); !why.empty())
                return failed_midway(why, backup);
        out_ << "backup: " << printable_message(sim_.shown(backup.folder()))
             << " (gauge-install --sim DIR --undo puts everything back)\n";
        out_ << "installed; gauge-doctor --sim DIR --aircraft " << printable_message(args_.aircraft)
             << " checks the panel\n";
        return 0;
    }

  private:
    // Prints the reason and hands back the exit status, so that a caller can stop with `return
    // fail(...)`.
    int fail(const std::string& why) {
        err_ << "gauge-install: " << printable_message(why) << "\n";
        return 2;
    }

    int failed_midway(const std::string& why, const Backup& backup) {
        fail(why);
        // An empty folder name means the backup has kept nothing yet, so there is nothing for
        // --undo to put back and the hint is left out.
        if (!backup.folder().empty())
            err_ << "gauge-install: what was changed before is kept in "
                 << printable_message(sim_.shown(backup.folder())) << "; gauge-install --sim DIR --undo puts it back\n";
        return 2;
    }

    // Our gauges, sounds and layout: Gauges/, SOUND/ and panel/panel.cfg of
    // the folder we ship in.
    std::string read_ours() {
        // --from wins over the folder the program runs from.
        const std::string from = args_.from.empty() ? program_folder_ : args_.from;
        ours_gauges_ = SimFolder::find(from, "Gauges");
        ours_sounds_ = SimFolder::find(from, "SOUND");
        std::string layout = SimFolder::find(from, "panel/panel.cfg");
        // Gauges and layout are required here, but a missing SOUND folder is accepted and simply
        // gives no sounds.
        if (ours_gauges_.empty() || layout.empty() || files_with(ours_gauges_, ".gau").empty())
            return from + ": holds no Gauges/*.gau and panel/panel.cfg of ours; --from names the folder they ship in";
        PanelRead read = read_panel(layout);
        if (!read.ok()) return read.error;
        // The first window of our layout alone describes what is installed; further windows are
        // not looked at.
        const PanelWindow& main = read.layout.windows.front();
        ours_.title = "Kesk Ravik";
        ours_.ident = "KESK_RAVIK";
        ours_.picture = main.picture.file;
        ours_.width = main.width;
        ours_.height = main.height;
        std::copy(std::begin(main.background), std::end(main.background), ours_.colour);
        ours_.first_before = {{"Kesk_Ravik_fs_100", "Kesk_Ravik_ts_100"}};
        for (const auto& gauge : main.gauges) {
            // A background is demanded even when the gauge line gives its own size, so one
            // unreadable module of ours stops the install before anything is planned.
            ModuleRecord record = read_module_record(SimFolder::find(ours_gauges_, gauge.module + ".gau"));
            if (!record.ok() || !record.background)
                return layout + ":" + std::to_string(gauge.line) + ": " + gauge.module + ".gau of ours " +
                       (record.ok() ? "has no background bitmap" : "cannot be read: " + record.error);
            const Bitmap& b = *record.background;
            // A size on the gauge line wins. Without one the bitmap fills in: a line with width 0
            // over a bitmap 200 wide gets 200, and a missing height is then worked out from the
            // bitmap's shape at that chosen width, not at the bitmap's own.
            int width = gauge.width > 0 ? gauge.width : b.width;
            int height = gauge.height > 0 ? gauge.height : within_int(height_at_width(b.width, b.height, width));
            ours_.gauges.push_back(OurGauge{gauge.module, gauge.gauge, gauge.x, gauge.y, width, height});
        }
        ours_picture_ = SimFolder::find(folder_of(layout), ours_.picture);
        // Required up front, even though the merge may later find that the panel does not need the
        // board.
        if (ours_picture_.empty()) return layout + ": its board " + ours_.picture + " is not beside it";
        return "";
    }

    // A panel that other aircraft fly with too (through an alias= of
    // theirs, or of ours, or from one folder under several titles): our
    // gauges show in each of them, and each is named.
    void say_who_else_flies_with(const AircraftPanel& panel) {
        std::vector<PanelUser> others;
        // Title and folder must both match for a user to be ours: another title in the same folder
        // is still listed, and so is the same title in another folder.
        for (auto& user : aircraft_flying_with(sim_, panel.panel_file))
            if (!(user.title == panel.title && sim_.relative(user.aircraft_dir) == sim_.relative(panel.aircraft_dir)))
                others.push_back(user);
        if (others.empty()) return;
        out_ << "shared: " << printable_message(sim_.shown(panel.panel_file)) << " is the panel of " << others.size()
             << " other aircraft too; the change shows in each:\n";
        for (const auto& user : others)
            out_ << "shared:   \"" << printable_message(user.title) << "\" ("
                 << printable_message(sim_.shown(user.aircraft_dir)) << ", " << printable_message(sim_.shown(user.cfg))
                 << " [fltsim." << user.number << "])\n";
    }

  public:
    // To be called before run(), because read_ours() falls back on this folder when --from is not
    // given.
    void set_program_folder(const std::string& folder) { program_folder_ = folder; }

  private:
    // A module's background size: where the simulator would find it, else
    // ours.
    std::optional<std::pair<int, int>> shape_of(const std::string& module, const std::string& gauge) {
        // Lowered so that different spellings of one gauge share an entry: "Alt.Main" and
        // "ALT.MAIN" are looked up once.
        const std::string key = lower(module) + "!" + lower(gauge);
        auto cached = shapes_.find(key);
        // A stored empty result is returned as well, so a module that was not found is not
        // searched for again.
        if (cached != shapes_.end()) return cached->second;
        std::string path = find_gauge_module(sim_, panel_dir_, module);
        // Our modules may not be in the simulator yet while the merge is planned, so their shape
        // then comes from the shipped files.
        if (path.empty()) path = SimFolder::find(ours_gauges_, module + ".gau");
        std::optional<std::pair<int, int>> shape;
        if (!path.empty()) {
            ModuleRecord record = read_module_record(path);
            if (record.ok()) {
                const auto& background =
                    record.backgrounds[static_cast<std::size_t>(std::max(0, gauge_index(record, gauge)))];
                if (background) shape = std::pair{background->width, background->height};
            }
        }
        // Stored even when empty: no module, an unreadable record and a missing background all end
        // as "no size known".
        shapes_[key] = shape;
        return shape;
    }

    // The simulator's folder of that name, found whatever its case; made
    // under that name when it has none.
    std::string target_folder(const std::string& name) {
        std::string found = sim_.find(name);
        return found.empty() ? sim_.root() + "/" + name : found;
    }

    // Sorts one shipped file into one of three outcomes without writing: same bytes in place,
    // counted in unchanged_; other bytes in place, a replacement; no such file, an addition.
    void plan(const std::string& from, const std::string& folder) {
        Copy copy;
        copy.from = from;
        const std::string name = fs::path(from).filename().string();
        std::string existing = find_in_folder(folder, name);
        // A file already there is replaced under the path it was found at, so no second copy
        // appears beside it under another spelling.
        copy.to = existing.empty() ? folder + "/" + name : existing;
        read_whole(from, copy.bytes);
        std::string old;
        copy.exists = !existing.empty();
        // Comparing bytes makes a repeated install do nothing: the second run finds the same
        // contents and leaves copies_ empty.
        if (copy.exists && read_whole(existing, old) && old == copy.bytes) {
            ++unchanged_;
            return;
        }
        copies_.push_back(copy);
    }

    // Writes one file, kept first when it stands there; its folder recorded
    // and made when missing.
    std::string put(Backup& backup, const std::string& path, const std::string& bytes, bool exists) {
        const std::string folder = folder_of(path);
        if (file_status(folder).kind == FileKind::missing) {
            // Recorded before the folder is made, so that the backup knows of a new folder even if
            // a later step fails.
            if (auto why = backup.before_making_folder(folder); !why.empty()) return why;
            std::error_code error;
            fs::create_directories(folder, error);
            if (error) return folder + ": cannot be made (" + error.message() + ")";
        }
        // A standing file is kept as a change, a new one noted as an addition. If the backup
        // reports a problem, the function returns here and the target is not touched.
        if (auto why = exists ? backup.before_change(path, bytes) : backup.before_adding(path, bytes); !why.empty())
            return why;
        return write_file(path, bytes);
    }

    const InstallOptions& args_;
    SimFolder sim_;
    std::ostream& out_;
    std::ostream& err_;
    std::string program_folder_;
    std::string ours_gauges_, ours_sounds_, ours_picture_;
    OurLayout ours_;
    std::string panel_dir_;
    // An entry holding no value means "looked up, no size", which differs from having no entry at
    // all.
    std::map<std::string, std::optional<std::pair<int, int>>> shapes_;
    // Filled by plan() in the order the files are to be written; run() checks these same paths
    // before the first write.
    std::vector<Copy> copies_;
    int unchanged_ = 0;
};

}  // namespace

// The folder is handed over before run(), which may need it to find our files.
int run_installer(const InstallOptions& options, const std::string& program_folder, std::ostream& out,
                  std::ostream& err) {
    Installer installer(options, out, err);
    installer.set_program_folder(program_folder);
    return installer.run();
}

std::string running_program_folder(const char* argv0) {
#if defined(_WIN32)
    char path[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length of 0 means the call failed, and a length equal to the buffer size means the path
    // was cut short; both fall through to argv0 rather than use a wrong folder.
    if (length > 0 && length < sizeof path) return folder_of(std::string(path, length));
#else
    std::error_code error;
    // /proc/self/exe is a Linux link to the running program and does not depend on how it was
    // started; where it cannot be read, argv0 is used instead.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path().string();
#endif
    // Last resort: argv0 is whatever the caller typed, so it may be a relative path, and a null
    // one is replaced by ".".
    return folder_of(argv0 != nullptr ? argv0 : ".");
}

}  // namespace panel_host
