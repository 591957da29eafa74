// What gauge-install changes in the simulator's folder, kept so that
// --undo puts it back byte for byte: before a file is changed its bytes are
// copied into a dated folder inside the simulator's own
// (Kesk_Ravik_backups/<date>/files/...), and a manifest there lists every
// file changed and every file and folder added, written again before each
// is written or made. It also names the install's process: a write cut
// short (the install killed, the power gone) leaves its temporary beside
// the file as FILE.tmp-PID-N (common/output_file.h), and undo removes
// those of that process beside each file the manifest names.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "install/sim_folder.h"

namespace panel_host {

// The folder of the backups, below the simulator's.
inline constexpr const char* kBackupFolder = "Kesk_Ravik_backups";

// That folder in `sim`, found whatever its letter case; where it is made
// when there is none.
std::string backup_root(const SimFolder& sim);

class Backup {
  public:
    // A backup of this run, made when the first change is recorded.
    explicit Backup(const SimFolder& sim);

    // Before `path` (an existing file inside the simulator's folder) is
    // replaced by `bytes`: its own bytes kept. Empty on success, else why
    // not.
    std::string before_change(const std::string& path, const std::string& bytes);
    // Before `path`, which is not there, is written with `bytes`.
    std::string before_adding(const std::string& path, const std::string& bytes);
    // Before the folder `path`, which is not there, is made.
    std::string before_making_folder(const std::string& path);

    // The backup's folder, empty until the first change.
    const std::string& folder() const { return folder_; }

  private:
    std::string start();
    std::string write_manifest();

    const SimFolder& sim_;
    std::string folder_;
    // "process - PID" first, then "changed HASH PATH", "added HASH PATH",
    // "added-folder - PATH": HASH of the bytes the install writes, so that
    // undo can tell a file changed since.
    std::vector<std::string> manifest_;
};

// Puts back what the latest backup records: the files changed, byte for
// byte; the files and folders added, removed, and the temporaries its
// process left beside them; then the backup itself.
// Nothing is deleted or written through a link: the backups' folder, what
// lies in the backup and every file it names are checked first.
// Exit status: 0 done (or nothing to undo, which it says), 2 when the
// backup cannot be read, a link stands on the way, or a file cannot be put
// back (one line why).
int undo_latest(const SimFolder& sim, std::ostream& out, std::ostream& err);

}  // namespace panel_host
