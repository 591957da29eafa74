#!/usr/bin/env bash
# Lists the modules of the installable tree with what each carries: gauge
# name, header version, exports, imports, bitmaps and version resource, read
# from the files alone. Builds first if nothing is built yet.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
modules=(build/dist/Gauges/*.gau)
if [ ${#modules[@]} -eq 0 ] || [ ! -x build/native/bin/gauge-inspect ]; then
    scripts/build.sh
    modules=(build/dist/Gauges/*.gau)
fi
exec build/native/bin/gauge-inspect "${modules[@]}"
