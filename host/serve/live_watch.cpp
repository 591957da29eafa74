// The live panel's --watch: the modules run from copies in a folder of the
// panel's own, their files looked at, and a module whose file changed (and
// then stayed the same for a look) loaded again with the gauges after it,
// while the tokens and the model carry on.
#include <chrono>
#include <filesystem>

#include "serve/live_panel.h"

namespace panel_host {

namespace {

std::string shadow_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = ".";
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return (folder / ("gauge-host-serve-" + std::to_string(stamp) + "-modules")).generic_string();
}

// Copies the module folder's files and bitmap folders (natively a module's
// bitmaps lie beside it) into `to`. Returns what failed, or empty.
std::string copy_folder(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to, error);
    for (const auto& entry : fs::directory_iterator(from, error)) {
        if (error) break;
        fs::copy(entry.path(), fs::path(to) / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) return entry.path().string() + ": cannot be copied for --watch: " + error.message();
    }
    return error ? from + ": " + error.message() : std::string();
}

}  // namespace

std::string LivePanel::copy_modules() {
    shadow_dir_ = shadow_folder();
    return copy_folder(setup_.module_dir, shadow_dir_);
}

LivePanel::FileStamp LivePanel::file_stamp(const std::string& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (error) return FileStamp{};
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return FileStamp{};
    stamp.present = true;
    return stamp;
}

void LivePanel::watch_files() {
    module_files_.clear();
    for (const auto& placed : placed_) {
        std::string path = setup_.module_dir + "/" + placed.line.module + module_suffix();
        module_files_.push_back(ModuleFile{path, file_stamp(path), false});
    }
}

int LivePanel::check_modules() {
    int reloaded = 0;
    for (std::size_t i = 0; i < module_files_.size(); ++i) {
        ModuleFile& file = module_files_[i];
        FileStamp stamp = file_stamp(file.path);
        if (stamp != file.stamp) {
            // Still being written, perhaps: loaded once it has stayed so.
            file.stamp = stamp;
            file.changed = true;
        } else if (file.changed && stamp.present) {
            file.changed = false;
            reload(i);
            ++reloaded;
            // The module's other listings came back with it.
            for (std::size_t j = i + 1; j < module_files_.size(); ++j)
                if (module_files_[j].path == file.path) module_files_[j] = ModuleFile{file.path, stamp, false};
        }
    }
    return reloaded;
}

void LivePanel::reload(std::size_t i) {
    namespace fs = std::filesystem;
    // The rebuilt file, with its bitmaps natively, over its copy once that
    // is unloaded. A panel loads modules only while stopped; the gauges
    // after it in panel order are loaded again too, so that the order stays
    // the panel file's (the tank selector binds the fuel switch's selpos on
    // pre-initialize, in panel order). The tokens and the model carry on.
    // (A module's first listing takes its other listings' instances with it.)
    for (std::size_t j = i; j < placed_.size(); ++j)
        if (placed_[j].gauge >= 0 && host_->loaded(placed_[j].gauge)) host_->unload(placed_[j].gauge);
    holder_ = -1;
    host_->stop();
    std::error_code error;
    fs::path source(module_files_[i].path);
    fs::path copy = fs::path(shadow_dir_) / source.filename();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
    fs::path bitmaps = source.parent_path() / (placed_[i].line.module + ".bitmaps");
    std::error_code absent;  // a module without bitmap files beside it (win32) is no error
    if (!error && fs::is_directory(bitmaps, absent)) {
        fs::remove_all(copy.parent_path() / bitmaps.filename(), error);
        fs::copy(bitmaps, copy.parent_path() / bitmaps.filename(), fs::copy_options::recursive, error);
    }
    std::string line = "update " + std::to_string(updates_) + ": ";
    for (std::size_t j = i; j < placed_.size(); ++j) {
        PlacedGauge& placed = placed_[j];
        std::string path = (fs::path(shadow_dir_) / (placed.line.module + module_suffix())).string();
        // A module listed again (its instance in another window) runs as
        // another instance of its first listing's gauge, as the panel file's
        // load made it.
        int first = -1;
        bool again = false;
        for (std::size_t k = 0; k < j && !again; ++k)
            if (placed_[k].line.module == placed.line.module) {
                again = true;
                first = placed_[k].gauge;
            }
        LoadOutcome outcome =
            j == i && error ? LoadOutcome{-1, source.string() + ": cannot be copied: " + error.message()}
            : again
                ? (first >= 0 && host_->loaded(first) ? host_->add_instance(first)
                                                      : LoadOutcome{-1, "its first listing could not be loaded again"})
                : host_->load(path);
        if (outcome.ok() && host_->gauge_name(outcome.gauge) != placed.line.gauge) {
            outcome.error = module_files_[j].path + ": its gauge is \"" + host_->gauge_name(outcome.gauge) +
                            "\", the panel file names \"" + placed.line.gauge + "\"";
            host_->unload(outcome.gauge);
        }
        if (outcome.ok()) {
            moved_[placed.gauge] = outcome.gauge;
            for (auto& [from, to] : moved_)
                if (to == placed.gauge) to = outcome.gauge;
        } else {
            note_line(line + "cannot load " + placed.line.module + " again: " + outcome.error);
        }
        placed.gauge = outcome.ok() ? outcome.gauge : -1;
    }
    host_->start();
    place_gauges(i);
    if (placed_[i].gauge >= 0) note_line(line + "loaded " + placed_[i].line.module + " again: its file changed");
    // The renderers keep each gauge's layers by its index.
    views_.clear();
    ++revision_;
    record_.comment(placed_[i].line.module + " was loaded again here: the replay runs the module as it is now");
}

std::optional<ViewKey> LivePanel::moved(const ViewKey& view) const {
    auto found = view.gauge >= 0 ? moved_.find(view.gauge) : moved_.end();
    if (found == moved_.end()) return std::nullopt;
    return ViewKey{found->second, view.width, view.height};
}

}  // namespace panel_host
