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
#   whole_panel         all seventeen gauges from panel/panel.cfg and the
#                       aircraft model: fuel, magnetos, crank, throttle,
#                       a climb into dusk
for scenario in flight_instruments engine_instruments engine_controls fuel_system whole_panel; do
    echo "== ${scenario//_/ }, native modules"
    build/native/bin/gauge-host --modules build/native/modules "panel/$scenario.scn"
    echo "== ${scenario//_/ }, the .gau files under Wine"
    cmake/wine-run build/win32/bin/gauge-host.exe --modules "Z:$PWD/build/dist/Gauges" \
        "Z:$PWD/panel/$scenario.scn"
done
