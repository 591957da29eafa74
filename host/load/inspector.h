// The gauge-inspect command line, apart from its main so that tests run it
// as the program does.
//
//   gauge-inspect MODULE.gau ...          one line per module: gauge name,
//                                          header version, exports, imports,
//                                          bitmaps, version resource
//   gauge-inspect --check MANIFEST DIR    checks every module the build
//                                          declared against its declaration
//                                          and the packaging rules
//
// Exit status: 0 when every module reads (and, with --check, passes); 1 when
// a checked module has problems; 2 for a usage error, a file that cannot be
// read as a module in the listing, or a manifest or folder that cannot be
// used. Each error is one line naming the file and what is wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace panel_host {

// `args` without the program name; listings and check results go to `out`,
// errors to `err`.
int run_inspector(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace panel_host
