#!/usr/bin/env bash
# Sets up, builds both targets and runs the main job. The steps before it
# print one line each; their full output goes to build/logs/, and is shown
# when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/logs

step() {
    local name=$1
    shift
    local log="build/logs/$name.log"
    echo "== $name (log: $log)"
    if ! "$@" >"$log" 2>&1; then
        cat "$log"
        echo "main: the $name step failed; its log is $log" >&2
        exit 1
    fi
}

step setup scripts/setup.sh
step build scripts/build.sh

# Until the whole-panel demo exists: the gauges worked through scenarios,
# each on the native modules and then on the real .gau files under Wine.
#   flight_instruments  a few seconds of a short flight
#   engine_instruments  an engine run-up: speed past 1600, pressures, the
#                       coolant needle creeping
#   engine_controls     the levers clicked and held, the magneto switched
#                       through its positions with its click sound, each
#                       starter crank held through one full cycle
#   fuel_system         the road of one click, the cock closed and opened,
#                       both tanks draining
for scenario in flight_instruments engine_instruments engine_controls fuel_system; do
    echo "== ${scenario//_/ }, native modules"
    build/native/bin/gauge-host --modules build/native/modules "panel/$scenario.scn"
    echo "== ${scenario//_/ }, the .gau files under Wine"
    cmake/wine-run build/win32/bin/gauge-host.exe --modules "Z:$PWD/build/dist/Gauges" \
        "Z:$PWD/panel/$scenario.scn"
done

# The demo: all seventeen gauges from panel/panel.cfg with the aircraft
# model, on the real .gau files under Wine (build/demo) and on the native
# modules (build/demo/native): fuel on, magnetos on, the engine cranked into
# life, a climb into dusk, the panel light on.
echo "== demo, native modules"
build/native/bin/gauge-host --modules build/native/modules --output build/demo/native panel/demo.scn
echo "== demo, the .gau files under Wine"
cmake/wine-run build/win32/bin/gauge-host.exe --modules "Z:$PWD/build/dist/Gauges" --output "Z:$PWD/build/demo" \
    "Z:$PWD/panel/demo.scn"
