// How a reader's fuzzer reports a broken promise: the promise in one line,
// then an abort, which libFuzzer keeps as a crash with its input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
