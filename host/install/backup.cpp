// The install's backup and its undo.
#include "install/backup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "common/words.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace panel_host {

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const std::string& path, std::string& bytes) {
    if (auto why = read_file_bytes(path, "file", 256ull << 20, bytes); !why.empty()) return path + ": " + why;
    return "";
}

std::string make_folder(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return path + ": cannot be made (" + error.message() + ")";
    return "";
}

const char* const kManifest = "manifest.txt";

// FNV-1a, 64 bits: enough to tell a file someone changed since.
std::string hash_of(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The bytes are taken as unsigned char, because a signed one above 0x7F would spread its sign
    // over the upper bits and change the hash. An empty file hashes to the starting value.
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    char text[20];
    // Padded with zeros to 16 digits, so the text never has a gap that would upset the manifest's
    // fields; 20 characters hold it and its end.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The id of this process, as output_file.h puts it into its temporaries'
// names.
std::string process_id() {
#if defined(_WIN32)
    return std::to_string(GetCurrentProcessId());
#else
    return std::to_string(getpid());
#endif
}

// The temporaries process `process` left beside `target`: a write of it
// cut short leaves TARGET.tmp-PID-N (output_file.h). Names compared as
// the platform's file system compares them.
std::vector<std::string> leftovers_of(const std::string& target, const std::string& process) {
    // For target "panel.cfg" and process "4120" the prefix is "panel.cfg.tmp-4120-".
    // "panel.cfg.tmp-4120-3" matches, while "panel.cfg.tmp-4120-" (no number) and
    // "panel.cfg.tmp-4120-old" do not. Without a process id nothing is looked for, and a folder
    // that cannot be read gives an empty list.
    std::vector<std::string> found;
    if (process.empty()) return found;
    const fs::path path(target);
    std::string prefix = path.filename().string() + ".tmp-" + process + "-";
#if defined(_WIN32)
    prefix = lower(prefix);
#endif
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        std::string name = entry.path().filename().string();
#if defined(_WIN32)
        name = lower(name);
#endif
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            all_digits(name.substr(prefix.size())) && file_status(entry.path().string()).kind == FileKind::regular)
            found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// Gives the existing folder as SimFolder finds it, or else the path where start() is to make it;
// it creates nothing itself.
std::string backup_root(const SimFolder& sim) {
    std::string root = sim.find(kBackupFolder);
    return root.empty() ? sim.root() + "/" + kBackupFolder : root;
}

Backup::Backup(const SimFolder& sim) : sim_(sim) {}

// Each before_ method calls this first, and only the first successful call does the work, so the
// folder appears when a change is about to be made. folder_ is set once the folder exists; a
// failure before that leaves it empty and the next call tries again.
std::string Backup::start() {
    if (!folder_.empty()) return "";
    const std::string root = backup_root(sim_);
    // Checked before anything is made, so that no folder is created through a link. holds() is
    // asked below, when the folder is sure to exist.
    if (auto link = sim_.link_on(root); !link.empty()) return link + "; gauge-install keeps nothing through a link";
    if (file_status(root).kind == FileKind::missing)
        if (auto why = make_folder(root); !why.empty()) return why;
    if (!sim_.holds(root))
        return root + ": lies outside the simulator's folder (through a link?); nothing is kept there";
    std::time_t now = std::time(nullptr);
    char stamp[32];
    // UTC, so that the names keep sorting by time when the local clock is moved for summer or
    // winter; latest_backup relies on that order.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
    std::string folder = root + "/" + stamp;
    for (int again = 2; file_status(folder).kind != FileKind::missing; ++again)
        folder = root + "/" + stamp + "-" + std::to_string(again);
    if (auto why = make_folder(folder + "/files"); !why.empty()) return why;
    folder_ = folder;
    // Must be the first line, the only place read_undo accepts it. The "-" fills the hash's field
    // so that every line has the same three.
    manifest_.push_back("process - " + process_id());
    return write_manifest();
}

// Writes the whole list again each time, so the file on disk names every change announced so far
// even when the install is stopped midway.
std::string Backup::write_manifest() {
    std::string text;
    for (const auto& line : manifest_) text += line + "\n";
    return write_file(folder_ + "/" + kManifest, text);
}

// To be called before the file is overwritten, as it copies what is there now. The copy is written
// before the manifest names it, so a "changed" line does not appear without its kept file.
std::string Backup::before_change(const std::string& path, const std::string& written) {
    if (auto why = start(); !why.empty()) return why;
    std::string bytes;
    if (auto why = read_bytes(path, bytes); !why.empty()) return why;
    const std::string relative = sim_.relative(path);
    const std::string copy = folder_ + "/files/" + relative;
    if (auto why = make_folder(folder_of(copy)); !why.empty()) return why;
    if (auto why = write_file(copy, bytes); !why.empty()) return why;
    // The hash is of the new content, not of the kept copy: read_undo compares the target with it
    // to see whether someone edited the file after the install. The path comes last because it may
    // hold spaces.
    manifest_.push_back("changed " + hash_of(written) + " " + relative);
    return write_manifest();
}

// There is no earlier content to keep, so a line is enough; undo removes the file.
std::string Backup::before_adding(const std::string& path, const std::string& written) {
    if (auto why = start(); !why.empty()) return why;
    manifest_.push_back("added " + hash_of(written) + " " + sim_.relative(path));
    return write_manifest();
}

std::string Backup::before_making_folder(const std::string& path) {
    if (auto why = start(); !why.empty()) return why;
    // A folder has no content to hash, hence the "-"; undo decides by whether the folder is empty.
    manifest_.push_back("added-folder - " + sim_.relative(path));
    return write_manifest();
}

namespace {

const char* const kNoUndoThroughLinks =
    "; gauge-install --undo deletes and writes nothing through a link, so nothing was put back";

// The first link in `folder` or below it, as SimFolder::link_on says it;
// empty when there is none. Only folders that are no links are entered.
std::string link_below(const SimFolder& sim, const std::string& folder) {
    // Each entry is tested for a link before it is entered, so the walk cannot leave the backup or
    // go round in a circle.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        if (auto link = sim.link_on(path); !link.empty()) return link;
        if (file_status(path).kind == FileKind::folder)
            if (auto link = link_below(sim, path); !link.empty()) return link;
    }
    return "";
}

// The latest backup in `root` (one that holds its manifest), or empty.
std::string latest_backup(const std::string& root) {
    // A folder without a manifest is passed over, such as one whose install was stopped before the
    // first manifest was written.
    std::vector<std::string> backups;
    std::error_code error;
    if (!root.empty())
        for (const auto& entry : fs::directory_iterator(root, error))
            if (!SimFolder::find(entry.path().string(), kManifest).empty()) backups.push_back(entry.path().string());
    if (backups.empty()) return "";
    // The stamps sort by time; a second backup within one second ends in -2.
    std::sort(backups.begin(), backups.end());
    return backups.back();
}

// One change the manifest records: `changed`, `added` or `added-folder`,
// the hash of what the install wrote, the path in the simulator's folder.
struct UndoStep {
    std::string kind, hash, relative;
};

// What the backup's manifest says to undo, checked whole before anything
// is put back: every line one this backup writes, every kept copy there,
// no file changed since the install wrote it. The install's process id
// into `process`; why not, or empty.
std::string read_undo(const SimFolder& sim, const std::string& backup, std::vector<UndoStep>& steps,
                      std::string& process) {
    // Changes nothing on disk. The steps are acted on only after this returns empty, so one bad
    // line, missing copy or edited file stops the undo before its first change.
    const std::string manifest = backup + "/" + kManifest;
    std::string text;
    if (auto why = read_text_file(manifest, "manifest", text); !why.empty()) return manifest + ": " + why;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        UndoStep step;
        fields >> step.kind >> step.hash;
        // Reads the rest of the line, not one word, so "added HASH Gauges/my gauge.cab" keeps the
        // space in its path.
        std::getline(fields >> std::ws, step.relative);
        // Ten digits hold the largest 32-bit id, 4294967295. A manifest without this line leaves
        // `process` empty, and leftovers_of then finds nothing to remove.
        if (step.kind == "process" && i == 0 && step.hash == "-" && all_digits(step.relative) &&
            step.relative.size() <= 10) {
            process = step.relative;
            continue;
        }
        const std::string target = sim.root() + "/" + step.relative;
        // Any ".." in the path refuses the line, even inside a name such as "a..b", so a manifest
        // cannot name a target by climbing out of the simulator's folder.
        const bool line_ok = (step.kind == "changed" || step.kind == "added" || step.kind == "added-folder") &&
                             !step.relative.empty() && step.relative.find("..") == std::string::npos;
        if (line_ok)
            if (auto link = sim.link_on(target); !link.empty()) return link + kNoUndoThroughLinks;
        if (!line_ok || !sim.holds(target))
            return manifest + ":" + std::to_string(i + 1) + ": '" + lines[i] +
                   "' is not a line this backup writes (process and its id first; then changed, added or "
                   "added-folder, a hash and a path inside the simulator's folder)";
        const std::string kept = backup + "/files/" + step.relative;
        if (step.kind == "changed" && file_status(kept).kind != FileKind::regular)
            return kept + ": the kept copy is missing; nothing was put back";
        std::string now;
        // Only a file that is there is compared. A missing target passes: a changed file is simply
        // written again from its copy, and an added one has nothing left to remove.
        if (step.kind != "added-folder" && file_status(target).kind == FileKind::regular &&
            read_bytes(target, now).empty() && hash_of(now) != step.hash)
            return target +
                   ": was changed after gauge-install wrote it, and undo would lose that change; nothing "
                   "was put back" +
                   (step.kind == "changed" ? " (the file as it was before the install is " + kept + ")" : "");
        steps.push_back(step);
    }
    return "";
}

// One change undone: the temporaries the install's process left beside a
// file removed, then the file put back or removed, or the folder removed
// where nothing was added to it since. Why not, or empty.
std::string undo_step(const SimFolder& sim, const std::string& backup, const std::string& process, const UndoStep& step,
                      std::ostream& out) {
    // Leftovers go first, and even when the target itself is missing, since a write cut short may
    // have left its temporary and no file. An emptied folder can then be removed by a later step.
    const std::string target = sim.root() + "/" + step.relative;
    const std::string shown = with_platform_separators(step.relative);
    std::error_code error;
    if (step.kind != "added-folder")
        for (const auto& leftover : leftovers_of(target, process)) {
            fs::remove(leftover, error);
            if (error) return leftover + ": cannot be removed (" + error.message() + ")";
            out << "removed " << printable_message(sim.shown(leftover))
                << " (left by the install when it was stopped)\n";
        }
    if (step.kind == "changed") {
        std::string bytes;
        if (auto why = read_bytes(backup + "/files/" + step.relative, bytes); !why.empty()) return why;
        if (auto why = write_file(target, bytes); !why.empty()) return why;
        out << "put back " << printable_message(shown) << "\n";
    } else if (step.kind == "added") {
        // Already gone, so there is nothing to remove and nothing to tell.
        if (file_status(target).kind == FileKind::missing) return "";
        fs::remove(target, error);
        if (error) return target + ": cannot be removed (" + error.message() + ")";
        out << "removed " << printable_message(shown) << "\n";
    } else if (file_status(target).kind != FileKind::missing) {
        // Only an empty folder is removed. One that still holds something is kept with a message
        // and does not fail the undo.
        if (fs::is_empty(target, error) && fs::remove(target, error)) {
            out << "removed folder " << printable_message(shown) << "\n";
        } else {
            out << "kept folder " << printable_message(shown) << ": it holds files added since\n";
        }
    }
    return "";
}

}  // namespace

// Returns 0 when the undo is done or there is nothing to undo, and 2 on a failure, whose reason
// goes to `err`. Checks come first, then the steps in reverse, then the backup's removal.
int undo_latest(const SimFolder& sim, std::ostream& out, std::ostream& err) {
    auto fail = [&](const std::string& why) {
        err << "gauge-install: " << printable_message(why) << "\n";
        return 2;
    };
    const std::string root = sim.find(kBackupFolder);
    if (!root.empty())
        if (auto link = sim.link_on(root); !link.empty()) return fail(link + kNoUndoThroughLinks);
    const std::string backup = latest_backup(root);
    if (backup.empty()) {
        out << "nothing to undo: " << printable_message(sim.root()) << " holds no backup of gauge-install ("
            << kBackupFolder << ")\n";
        return 0;
    }
    if (auto link = sim.link_on(backup); !link.empty()) return fail(link + kNoUndoThroughLinks);
    // The whole backup is searched because kept copies are read from it and remove_all clears it
    // afterwards.
    if (auto link = link_below(sim, backup); !link.empty()) return fail(link + kNoUndoThroughLinks);
    std::vector<UndoStep> steps;
    std::string process;  // the install's, whose temporaries are removed
    if (auto why = read_undo(sim, backup, steps, process); !why.empty()) return fail(why);
    // Backwards: what was added last goes first, its folder after it.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (auto why = undo_step(sim, backup, process, *step, out); !why.empty()) return fail(why);
    std::error_code error;
    // Reached only when every step succeeded, so a step that fails leaves the kept copies and the
    // manifest on disk.
    fs::remove_all(backup, error);
    if (error) return fail(backup + ": cannot be removed (" + error.message() + ")");
    // Older backups keep the root in place, and the next undo takes the latest of those.
    if (fs::is_empty(root, error)) fs::remove(root, error);
    // The count leaves out the process line, for which read_undo adds no step.
    out << "undone: " << steps.size() << " changes of " << printable_message(sim.shown(backup)) << "\n";
    return 0;
}

}  // namespace panel_host
