#!/usr/bin/env bash
# Builds both targets: the native tree (modules as shared libraries, the
# tools and tests) and the win32 tree (the real .gau modules, the host and
# the tests as Windows programs). Stages the installable tree in build/dist.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in native win32; do
    echo "== build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
