// `gauge-host serve`'s command line: where the panel, its modules and its
// sounds are, where the server listens, the feed; then the live panel served
// until stopped.
//
//   gauge-host serve [--panel FILE|DIR] [--modules DIR] [--sounds DIR] [--port N] [--listen ADDR]
//                    [--screen WxH] [--rate UPDATES_PER_SECOND] [--record FILE] [--watch]
//                    [--feed udp:PORT|tcp:PORT|ADDRESS|replay:FILE --map FILE [--send ADDRESS]]
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace panel_host {

// Runs `gauge-host serve ARGS...`. Exit status 0; or 2 with one line on
// `err` saying what is wrong with an option (cli/options.h), or on `out`
// what cannot be loaded or bound.
int gauge_serve_main(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace panel_host
