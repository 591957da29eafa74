#!/usr/bin/env bash
# Robustness runs: the readers' fuzzers, the gauge-fuzzing driver and the
# panel soak.
#
#   scripts/fuzz.sh ci      each fuzzer for FUZZ_SECONDS (10) from its corpus,
#                           the driver for 10^6 steps per module, a short soak
#   scripts/fuzz.sh long    each fuzzer for FUZZ_SECONDS (600), the driver for
#                           10^7 steps per module (FUZZ_STEPS)
#   scripts/fuzz.sh soak    the whole panel through 10^6 updates (SOAK_UPDATES):
#                           natively with its memory sampled, natively under
#                           LeakSanitizer, and on the .gau files under Wine
#   scripts/fuzz.sh seeds   writes the gauge-record fuzzer's seeds again
#
# The fuzzers and the driver run in build/fuzz (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer), FUZZ_JOBS at a time (at
# most 6 by default). New inputs go to build/fuzz/corpus/NAME, crashes to
# build/fuzz/artifacts/; the seeds in fuzz/corpus/ are only read. Each run
# ends with a line of figures; any crash, report or growth fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-long}
readers=(pe_image elf_image bitmap panel_file scenario gauge_records feed client_message panel_merge)
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < 6 ? cores : 6))}
build=build/fuzz
status=0

build_fuzz_tree() {
    echo "== build: fuzz"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j"$jobs"
}

# One reader's fuzzer for $2 seconds; its figures on one line.
run_reader() {
    local name=$1 seconds=$2
    local corpus=$build/corpus/$name artifacts=$build/artifacts log=$build/logs/fuzz_$name.log
    mkdir -p "$corpus" "$artifacts" "$build/logs"
    local dict=()
    [ -f fuzz/dict/$name.dict ] && dict=(-dict=fuzz/dict/$name.dict)
    local result=0
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -seed="${FUZZ_READER_SEED:-0}" "${dict[@]}" -artifact_prefix="$artifacts/$name-" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || result=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    # A run that executed nothing fuzzed nothing, whatever its exit status.
    if [ $result -eq 0 ] && [ "${runs:-0}" -eq 0 ]; then
        echo "fuzz: $name: FAILED: no input executed in ${seconds} s; see $log"
        return 1
    fi
    if [ $result -eq 0 ]; then
        echo "fuzz: $name: ${runs:-0} executions in ${seconds} s, no crash (corpus $(ls "$corpus" | wc -l) new inputs)"
    else
        echo "fuzz: $name: FAILED after ${runs:-?} executions (exit $result); see $log and $artifacts/$name-*"
        grep -m3 -E "ERROR|SUMMARY|runtime error|==[0-9]+==" "$log" | sed 's/^/  /' || true
    fi
    return $result
}
export -f run_reader
export build FUZZ_READER_SEED

run_readers() {
    local seconds=$1
    printf '%s\n' "${readers[@]}" | xargs -P "$jobs" -I{} bash -c 'run_reader "$@"' _ {} "$seconds" || status=1
}

# The driver, one module per process, $1 steps each.
run_gauges() {
    local steps=$1 seed=${FUZZ_SEED:-1}
    mkdir -p "$build/logs"
    local modules count
    modules=$(grep '|$' "$build/gauge_modules.manifest" | cut -d'|' -f1 || true)
    count=$(printf '%s\n' $modules | grep -c . || true)
    # A run over no module would pass without fuzzing anything.
    if [ "$count" -eq 0 ]; then
        echo "fuzz: gauge-fuzz: FAILED: $build/gauge_modules.manifest lists no module to fuzz"
        status=1
        return
    fi
    # The compass finds its sound library along the loader's path.
    if ! printf '%s\n' $modules | LD_LIBRARY_PATH="$build/stand_ins/full" xargs -P "$jobs" -I{} \
        "$build/bin/gauge-fuzz" --modules "$build/modules" --manifest "$build/gauge_modules.manifest" \
        --steps "$steps" --seed "$seed" --only {} 2>&1 | tee "$build/logs/gauge_fuzz.log"; then
        status=1
    fi
    if grep -qvE "^gauge-fuzz: [^ ]+: [0-9]+ steps, [0-9]+ panels, no report" "$build/logs/gauge_fuzz.log"; then
        status=1
    fi
    # Every module must have run: a driver that printed nothing fuzzed nothing.
    local clean
    clean=$(grep -cE "^gauge-fuzz: [^ ]+: [0-9]+ steps, [0-9]+ panels, no report" "$build/logs/gauge_fuzz.log" || true)
    if [ "$clean" -ne "$count" ]; then
        echo "fuzz: gauge-fuzz: FAILED: $clean of $count modules ran to the end with no report"
        status=1
    fi
    echo "fuzz: gauge-fuzz: $clean modules of $count ran $steps steps each with no report (seed $seed)"
}

# The soak of one build: $1 tree, $2 updates, $3 how (native, lsan, wine).
soak() {
    local tree=$1 updates=$2 how=$3 log=build/logs/soak_$3.log
    mkdir -p build/logs
    local result=0
    case $how in
        wine)
            WINEPATH="Z:$root/$tree/stand_ins/full" cmake/wine-run "$tree/bin/panel-soak.exe" \
                --modules "Z:$root/$tree/modules" --panel "Z:$root/panel/panel.cfg" --updates "$updates" \
                >"$log" 2>&1 || result=$?
            ;;
        lsan)
            # No quarantine: freed memory is used again at once, as without
            # the sanitizer, so the samples show the program's own memory
            # (the quarantine's filling creeps); LeakSanitizer reports what
            # was never freed at the exit.
            ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0 \
                LD_LIBRARY_PATH="$tree/stand_ins/full" "$tree/bin/panel-soak" --modules "$tree/modules" \
                --panel panel/panel.cfg --updates "$updates" >"$log" 2>&1 || result=$?
            ;;
        *)
            LD_LIBRARY_PATH="$tree/stand_ins/full" "$tree/bin/panel-soak" --modules "$tree/modules" \
                --panel panel/panel.cfg --updates "$updates" >"$log" 2>&1 || result=$?
            ;;
    esac
    if [ $result -eq 0 ]; then
        echo "soak ($how): $(grep -m1 ' updates of ' "$log" | sed 's/^panel-soak: //')"
    else
        echo "soak ($how): FAILED (exit $result); see $log"
        tail -5 "$log" | sed 's/^/  /'
        status=1
    fi
}

case $mode in
    ci)
        # The same mutations at every submission (as far as the time lets
        # them run): a reader's regression, not a new find by chance.
        export FUZZ_READER_SEED=${FUZZ_READER_SEED:-1}
        build_fuzz_tree
        run_readers "${FUZZ_SECONDS:-10}"
        run_gauges "${FUZZ_STEPS:-1000000}"
        soak "$build" "${SOAK_UPDATES:-20000}" lsan
        ;;
    long)
        build_fuzz_tree
        run_readers "${FUZZ_SECONDS:-600}"
        run_gauges "${FUZZ_STEPS:-10000000}"
        ;;
    soak)
        scripts/build.sh
        build_fuzz_tree
        updates=${SOAK_UPDATES:-1000000}
        soak build/native "$updates" native
        soak "$build" "$updates" lsan
        soak build/win32 "$updates" wine
        WINEPREFIX="$root/build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true
        ;;
    seeds)
        cmake --preset native >/dev/null
        cmake --build --preset native -j"$jobs"
        modules=$(grep '|$' build/native/gauge_modules.manifest | cut -d'|' -f1)
        build/native/bin/record-seeds build/native/modules fuzz/corpus/gauge_records $modules host_dials probe_800
        ;;
    *)
        echo "usage: scripts/fuzz.sh [ci|long|soak|seeds]" >&2
        exit 2
        ;;
esac
exit $status
