#!/usr/bin/env bash
# Sets up, builds both targets and runs every test: natively, then the same
# tests on the real .gau files under Wine, then natively under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
echo "== build: native-asan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan
status=0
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
    GAUGE_SERVE_TARGET=$target node --test --test-concurrency=1 tests/serve/browser/ || status=1
done
# A short bounded run of every reader's fuzzer from its corpus, the gauges
# fuzzed for 10^6 steps each and a short soak (scripts/fuzz.sh long and
# soak run them for longer).
scripts/fuzz.sh ci || status=1
WINEPREFIX="$PWD/build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true
exit $status
