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

# The demo: all seventeen gauges from panel/panel.cfg with the aircraft
# model. The pilot opens the fuel cock, picks a tank, switches the magnetos
# on, cranks the engine into life, opens the throttle and climbs into dusk,
# then switches the panel light on. First on the native modules
# (build/demo/native), then on the real .gau files under Wine (build/demo),
# whose frames become the animation.
echo "== demo, native modules (build/demo/native)"
LD_LIBRARY_PATH="$PWD/build/native/stand_ins/full" build/native/bin/gauge-host --modules build/native/modules --output build/demo/native build/native/aircraft_panel/demo.scn
echo "== demo, the .gau files under Wine (build/demo)"
WINEPATH="Z:$PWD/build/win32/stand_ins/full" cmake/wine-run build/win32/bin/gauge-host.exe --modules "Z:$PWD/build/dist/Gauges" --output "Z:$PWD/build/demo" \
    "Z:$PWD/build/win32/aircraft_panel/demo.scn"
echo "== animation"
build/native/bin/gauge-animate --delay 150 build/demo/demo.webp build/demo/frames/frame_*.png
echo "== the demo's pictures"
for file in build/demo/panel_start.png build/demo/panel_warm.png build/demo/panel_day.png build/demo/panel_night.png \
    build/demo/gauges_day_night.png build/demo/demo.webp build/demo/events.log; do
    echo "  $file"
done

# Then the panel to fly: on a terminal, the live panel on the real .gau
# files under Wine until Ctrl-C; otherwise the command that starts it.
serve=(cmake/wine-run build/win32/bin/gauge-host.exe serve)
if [ -t 0 ] && [ -t 1 ] && [ -z "${CI:-}" ]; then
    echo "== the live panel: open http://127.0.0.1:8018/ in a browser and fly the panel (Ctrl-C ends it)"
    WINEPATH="Z:$PWD/build/win32/stand_ins/full" "${serve[@]}" || true
else
    echo "== the live panel: ${serve[*]} (or build/native/bin/gauge-host serve), then open http://127.0.0.1:8018/"
fi
