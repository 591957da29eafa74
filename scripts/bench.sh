#!/usr/bin/env bash
# Sets up, builds both targets and runs the benchmarks (bench/): the panel
# update and the frames against their references, memory and module sizes,
# the live panel's latency and traffic, and the home cockpit's two hosts.
# Writes build/bench/results.md (the table, with every goal's verdict) and
# build/bench/results.png (the plot); each figure is a ratio against a
# reference timed by turns with it in the same run. Benchmarks only
# measure: the tests never run them.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/logs build/bench
scripts/setup.sh >build/logs/bench_setup.log 2>&1 || { cat build/logs/bench_setup.log; exit 1; }
scripts/build.sh >build/logs/bench_build.log 2>&1 || { cat build/logs/bench_build.log; exit 1; }

# The compass binds the sound library at run time, as in the simulator.
export LD_LIBRARY_PATH="$PWD/build/native/stand_ins/full${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export STAND_IN_SOUND_LOG="$PWD/build/bench/sound.log"

# Each benchmark times its work and its reference by turns; measure.py
# repeats every one and runs again, on its own, one whose repetitions
# spread by 10% or more (up to four rounds in all).
echo "== panel_bench (update, frames, Cairo, scale, copies, the needle path)"
python3 bench/measure.py build/native/bin/panel_bench build/bench/panel.json --repetitions 5 --rounds 4 --spread 0.10
echo "== footprint_bench (memory, module sizes)"
python3 bench/measure.py build/native/bin/footprint_bench build/bench/footprint.json --repetitions 1 --rounds 1
echo "== results"
python3 bench/report.py build/bench/panel.json build/bench/footprint.json build/bench
build/native/bin/bench-plot build/bench/results.tsv build/bench/results.png
# The live panel in Debian's chromium: click-to-picture latency, bytes and
# CPU a second, appended to the table.
echo "== live panel (latency, bytes and CPU a second)"
for target in native win32; do
    GAUGE_SERVE_TARGET=$target node bench/live_panel/live_panel_bench.mjs build/bench/live_panel_$target.md
    cat build/bench/live_panel_$target.md >>build/bench/results.md
done
# Two hosts as a home cockpit: a value on the simulator's host to the
# tablet's picture, and a flood of lines back into the link module.
echo "== home cockpit (latency host to host, a flood of lines back)"
for target in native win32; do
    GAUGE_SERVE_TARGET=$target node bench/live_panel/home_cockpit_bench.mjs build/bench/home_cockpit_$target.md
    cat build/bench/home_cockpit_$target.md >>build/bench/results.md
done
echo "wrote build/bench/results.md and build/bench/results.png"
