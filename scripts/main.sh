#!/usr/bin/env bash
# Sets up, builds both targets and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
echo "== modules in build/dist/Gauges"
build/native/bin/gauge-inspect build/dist/Gauges/*.gau
