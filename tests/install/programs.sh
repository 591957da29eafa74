#!/usr/bin/env bash
# The two programs themselves, as a pilot runs them, on a simulator folder
# laid out here: gauge-install (on win32 the one staged in the shipped tree,
# which finds our gauges beside itself), then gauge-doctor finds nothing,
# then --undo leaves every byte as it was.
#
#   programs.sh --work DIR --corpus DIR --fssound FILE --prefix P
#               --install CMD... --doctor CMD...
# P is put before every path the programs are given (Z: under Wine).
set -euo pipefail
install=() doctor=()
while [ $# -gt 0 ]; do
    case $1 in
        --work) work=$2; shift 2 ;;
        --corpus) corpus=$2; shift 2 ;;
        --fssound) fssound=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        --install) shift; while [ $# -gt 0 ] && [ "$1" != --doctor ]; do install+=("$1"); shift; done ;;
        --doctor) shift; while [ $# -gt 0 ]; do doctor+=("$1"); shift; done ;;
        *) echo "programs.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

sim=$work/sim
rm -rf "$work"
mkdir -p "$sim/Gauges" "$sim/Sound" "$sim/Aircraft/Kesk/panel" "$sim/Aircraft/Other/panel"
cp "$corpus"/classic/* "$sim/Aircraft/Kesk/panel/"
printf '[fltsim.0]\r\ntitle=Kesk Ravik Trainer\r\npanel=\r\n' >"$sim/Aircraft/Kesk/aircraft.cfg"
# As most aircraft write theirs: values in quotes, a comment after one.
printf '[FLTSIM.0]\nTitle = "Other Trainer" ; flies with the Kesk panel\nPanel = ""\n' >"$sim/Aircraft/Other/aircraft.cfg"
printf '[fltsim]\nalias=Kesk\\panel\n' >"$sim/Aircraft/Other/panel/panel.cfg"
if [ -f "$fssound" ]; then cp "$fssound" "$sim/FSSound.dll"; else echo "the simulator's sound library" >"$sim/FSSound.dll"; fi

every_byte() { (cd "$sim" && find . -print0 | sort -z | xargs -0 -n1 sh -c 'if [ -f "$0" ]; then sha256sum "$0"; else echo "$0/"; fi'); }
before=$(every_byte)

run() {
    local want=$1 pattern=$2
    shift 2
    local output status=0
    output=$("$@" 2>&1) || status=$?
    output=${output//$'\r'/}
    if [ "$status" -ne "$want" ] || ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $* -> exit $status (expected $want), expected to print: $pattern" >&2
        echo "$output" >&2
        exit 1
    fi
    echo "$output" | tail -1
}

run 0 "^installed" "${install[@]}" --sim "$prefix$sim" --aircraft "Other Trainer"
run 0 "^no findings: every gauge would show" "${doctor[@]}" --sim "$prefix$sim" --aircraft "Kesk Ravik Trainer"
run 0 "^undone: " "${install[@]}" --sim "$prefix$sim" --undo
after=$(every_byte)
if [ "$before" != "$after" ]; then
    echo "FAIL: the folder is not as it was after --undo:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi
echo "ok: installed, found clean, undone to the byte"
