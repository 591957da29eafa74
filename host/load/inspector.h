// What a built module file holds, read from the file alone, and the
// packaging check of the modules the build declared (gauge-inspect; its
// command line is cli/inspect_options.h).
//
// Exit status of each: 0 when every module reads (and passes the check); 1
// when a checked module has problems; 2 for a file that cannot be read as a
// module in the listing, or a manifest or folder that cannot be used. Each
// error is one line naming the file and what is wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace panel_host {

// One line per module on `out`: gauge name, header version, exports,
// imports, bitmaps, version resource. Errors go to `err`.
int describe_modules(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

// Every module `manifest` declares, looked for in `dir`, checked against its
// declaration and the packaging rules: the results on `out`, a manifest or
// folder that cannot be used on `err`.
int check_modules(const std::string& manifest, const std::string& dir, std::ostream& out, std::ostream& err);

}  // namespace panel_host
