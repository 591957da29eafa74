// gauge-inspect's command line (load/inspector.h says what it reads):
//
//   gauge-inspect MODULE.gau ...          one line per module: gauge name,
//                                          header version, exports, imports,
//                                          bitmaps, version resource
//   gauge-inspect --check MANIFEST DIR    checks every module the build
//                                          declared against its declaration
//                                          and the packaging rules
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace panel_host {

// `args` without the program's name; listings and check results go to
// `out`, errors to `err`. A refused command line is one line and the usage,
// status 2 (cli/options.h).
int gauge_inspect_main(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace panel_host
