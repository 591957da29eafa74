#!/usr/bin/env bash
# Sets up, builds both targets and runs every test: natively, then the same
# tests on the real .gau files under Wine, then natively under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The sources in the tree's one style, before anything is built.
status=0
scripts/format.sh check || status=1
scripts/build.sh
echo "== build: native-asan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan
# No test writes into the source tree: the files outside build/ that git
# does not track, ignored ones too, are listed before the tests and again
# after them, and any new one fails the run.
files_outside_build() {
    git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
    git status --porcelain=v1 --ignored=matching --untracked-files=all -- . ':(exclude)build' |
        sed -n -e '/^.. build\//d' -e 's/^\(??\|!!\) //p' | LC_ALL=C sort
}
files_before=$(files_outside_build)
ctest --preset native || status=1
ctest --preset win32 || status=1
# The same native tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer: the host reads module files, bitmaps and
# scenarios from outside.
ctest --preset native-asan || status=1
# The live panel in Debian's chromium: the native server, then the Windows
# one serving the real .gau files under Wine.
for target in native win32; do
    echo "== browser tests: $target"
    # One file at a time: each starts its own server and browser.
    for file in tests/serve/browser/*.test.js; do
        GAUGE_SERVE_TARGET=$target node --test "$file" || status=1
    done
done
# A short bounded run of every reader's fuzzer from its corpus, the gauges
# fuzzed for 10^6 steps each and a short soak (scripts/fuzz.sh long and
# soak run them for longer).
scripts/fuzz.sh ci || status=1
WINEPREFIX="$PWD/build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true
written=$(LC_ALL=C comm -13 <(printf '%s\n' "$files_before") <(files_outside_build) | sed '/^$/d')
if [ -n "$written" ]; then
    echo "test: the tests wrote these files into the source tree, outside build/:" >&2
    sed 's/^/  /' <<<"$written" >&2
    status=1
fi
exit $status
