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
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    char text[20];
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

Backup::Backup(const SimFolder& sim) : sim_(sim) {}

std::string Backup::start() {
    if (!folder_.empty()) return "";
    std::string root = sim_.find(kBackupFolder);
    if (root.empty()) {
        root = sim_.root() + "/" + kBackupFolder;
        if (auto why = make_folder(root); !why.empty()) return why;
    }
    if (!sim_.holds(root))
        return root + ": lies outside the simulator's folder (through a link?); nothing is kept there";
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
    std::string folder = root + "/" + stamp;
    for (int again = 2; file_status(folder).kind != FileKind::missing; ++again)
        folder = root + "/" + stamp + "-" + std::to_string(again);
    if (auto why = make_folder(folder + "/files"); !why.empty()) return why;
    folder_ = folder;
    manifest_.push_back("process - " + process_id());
    return write_manifest();
}

std::string Backup::write_manifest() {
    std::string text;
    for (const auto& line : manifest_) text += line + "\n";
    return write_file(folder_ + "/" + kManifest, text);
}

std::string Backup::before_change(const std::string& path, const std::string& written) {
    if (auto why = start(); !why.empty()) return why;
    std::string bytes;
    if (auto why = read_bytes(path, bytes); !why.empty()) return why;
    const std::string relative = sim_.relative(path);
    const std::string copy = folder_ + "/files/" + relative;
    if (auto why = make_folder(folder_of(copy)); !why.empty()) return why;
    if (auto why = write_file(copy, bytes); !why.empty()) return why;
    manifest_.push_back("changed " + hash_of(written) + " " + relative);
    return write_manifest();
}

std::string Backup::before_adding(const std::string& path, const std::string& written) {
    if (auto why = start(); !why.empty()) return why;
    manifest_.push_back("added " + hash_of(written) + " " + sim_.relative(path));
    return write_manifest();
}

std::string Backup::before_making_folder(const std::string& path) {
    if (auto why = start(); !why.empty()) return why;
    manifest_.push_back("added-folder - " + sim_.relative(path));
    return write_manifest();
}

int undo_latest(const SimFolder& sim, std::ostream& out, std::ostream& err) {
    auto fail = [&](const std::string& why) {
        err << "gauge-install: " << printable_message(why) << "\n";
        return 2;
    };
    const std::string root = sim.find(kBackupFolder);
    std::vector<std::string> backups;
    std::error_code error;
    if (!root.empty())
        for (const auto& entry : fs::directory_iterator(root, error))
            if (!SimFolder::find(entry.path().string(), kManifest).empty()) backups.push_back(entry.path().string());
    if (backups.empty()) {
        out << "nothing to undo: " << printable_message(sim.root()) << " holds no backup of gauge-install ("
            << kBackupFolder << ")\n";
        return 0;
    }
    // The stamps sort by time; a second backup within one second ends in -2.
    std::sort(backups.begin(), backups.end());
    const std::string backup = backups.back();
    std::vector<std::string> lines;
    std::string text;
    if (auto why = read_text_file(backup + "/" + kManifest, "manifest", text); !why.empty())
        return fail(backup + "/" + kManifest + ": " + why);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Checked whole before anything is put back.
    struct Step {
        std::string kind, hash, relative;
    };
    std::vector<Step> steps;
    std::string process;  // the install's, whose temporaries are removed
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        Step step;
        fields >> step.kind >> step.hash;
        std::getline(fields >> std::ws, step.relative);
        if (step.kind == "process" && i == 0 && step.hash == "-" && all_digits(step.relative) &&
            step.relative.size() <= 10) {
            process = step.relative;
            continue;
        }
        const std::string target = sim.root() + "/" + step.relative;
        if ((step.kind != "changed" && step.kind != "added" && step.kind != "added-folder") || step.relative.empty() ||
            step.relative.find("..") != std::string::npos || !sim.holds(target))
            return fail(backup + "/" + kManifest + ":" + std::to_string(i + 1) + ": '" + lines[i] +
                        "' is not a line this backup writes (process and its id first; then changed, added or "
                        "added-folder, a hash and a path inside the simulator's folder)");
        const std::string kept = backup + "/files/" + step.relative;
        if (step.kind == "changed" && file_status(kept).kind != FileKind::regular)
            return fail(kept + ": the kept copy is missing; nothing was put back");
        std::string now;
        if (step.kind != "added-folder" && file_status(target).kind == FileKind::regular &&
            read_bytes(target, now).empty() && hash_of(now) != step.hash)
            return fail(target +
                        ": was changed after gauge-install wrote it, and undo would lose that change; nothing "
                        "was put back" +
                        (step.kind == "changed" ? " (the file as it was before the install is " + kept + ")" : ""));
        steps.push_back(step);
    }
    // Backwards: what was added last goes first, its folder after it.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const std::string target = sim.root() + "/" + step->relative;
        const std::string shown = with_platform_separators(step->relative);
        if (step->kind != "added-folder")
            for (const auto& leftover : leftovers_of(target, process)) {
                fs::remove(leftover, error);
                if (error) return fail(leftover + ": cannot be removed (" + error.message() + ")");
                out << "removed " << printable_message(sim.shown(leftover))
                    << " (left by the install when it was stopped)\n";
            }
        if (step->kind == "changed") {
            std::string bytes;
            if (auto why = read_bytes(backup + "/files/" + step->relative, bytes); !why.empty()) return fail(why);
            if (auto why = write_file(target, bytes); !why.empty()) return fail(why);
            out << "put back " << printable_message(shown) << "\n";
        } else if (step->kind == "added") {
            if (file_status(target).kind == FileKind::missing) continue;
            fs::remove(target, error);
            if (error) return fail(target + ": cannot be removed (" + error.message() + ")");
            out << "removed " << printable_message(shown) << "\n";
        } else if (file_status(target).kind != FileKind::missing) {
            if (fs::is_empty(target, error) && fs::remove(target, error)) {
                out << "removed folder " << printable_message(shown) << "\n";
            } else {
                out << "kept folder " << printable_message(shown) << ": it holds files added since\n";
            }
        }
    }
    fs::remove_all(backup, error);
    if (error) return fail(backup + ": cannot be removed (" + error.message() + ")");
    if (fs::is_empty(root, error)) fs::remove(root, error);
    out << "undone: " << steps.size() << " changes of " << printable_message(sim.shown(backup)) << "\n";
    return 0;
}

}  // namespace panel_host
