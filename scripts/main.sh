#!/usr/bin/env bash
# Sets up, builds both targets and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
echo "== modules in build/dist/Gauges"
shopt -s nullglob
modules=(build/dist/Gauges/*.gau)
if [ ${#modules[@]} -eq 0 ]; then
    echo "no modules are built yet"
else
    build/native/bin/gauge-inspect "${modules[@]}"
fi
