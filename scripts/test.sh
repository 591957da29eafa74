#!/usr/bin/env bash
# Sets up, builds both targets and runs every test: natively, then the same
# tests on the real .gau files under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
status=0
ctest --preset native || status=1
ctest --preset win32 || status=1
WINEPREFIX="$PWD/build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true
exit $status
