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

# Until the whole-panel demo exists: the four flight instruments through a
# few seconds of a short flight, on the native modules and then on the real
# .gau files under Wine.
echo "== flight instruments, native modules"
build/native/bin/gauge-host --modules build/native/modules panel/flight_instruments.scn
echo "== flight instruments, the .gau files under Wine"
cmake/wine-run build/win32/bin/gauge-host.exe --modules "Z:$PWD/build/dist/Gauges" \
    "Z:$PWD/panel/flight_instruments.scn"

# Until the whole-panel demo exists: the fuel system, the tank chosen on the
# selector reaching the simulator through the fuel switch and both tanks
# draining, on the native modules and then on the real .gau files under Wine.
echo "== fuel system, native modules"
build/native/bin/gauge-host --modules build/native/modules panel/fuel_system.scn
echo "== fuel system, the .gau files under Wine"
cmake/wine-run build/win32/bin/gauge-host.exe --modules "Z:$PWD/build/dist/Gauges" \
    "Z:$PWD/panel/fuel_system.scn"
