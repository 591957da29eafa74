#!/usr/bin/env bash
# gauge-install writes and deletes nothing through a link. A simulator
# folder is laid out as programs.sh lays it out, with a folder outside it,
# and one link put in for each case (Unix links, which Wine shows the
# Windows programs as links: a folder's as a reparse point, a file's as a
# file that opens as another). Each case is refused with one line naming
# the link, status 2, the outside folder untouched byte for byte and the
# simulator folder as it was. The simulator's folder itself named through a
# link is the pilot's choice: install and undo work through it.
#
#   links.sh --work DIR --corpus DIR --prefix P --install CMD...
# P is put before every path the program is given (Z: under Wine).
set -euo pipefail
install=()
while [ $# -gt 0 ]; do
    case $1 in
        --work) work=$2; shift 2 ;;
        --corpus) corpus=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        --install) shift; install=("$@"); break ;;
        *) echo "links.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

sim=$work/sim
outside=$work/outside

# A fresh simulator folder (two aircraft, the second's panel an alias of
# the first's) and a folder outside it with a file in each of its folders.
lay_out() {
    rm -rf "$work"
    mkdir -p "$sim/Gauges" "$sim/Sound" "$sim/Aircraft/Kesk/panel" "$sim/Aircraft/Other/panel"
    cp "$corpus"/classic/* "$sim/Aircraft/Kesk/panel/"
    printf '[fltsim.0]\r\ntitle=Kesk Ravik Trainer\r\npanel=\r\n' >"$sim/Aircraft/Kesk/aircraft.cfg"
    printf '[fltsim.0]\ntitle=Other Trainer\npanel=\n' >"$sim/Aircraft/Other/aircraft.cfg"
    printf '[fltsim]\nalias=Kesk\\panel\n' >"$sim/Aircraft/Other/panel/panel.cfg"
    echo "someone else's gauge" >"$sim/Gauges/Their_Gauge.gau"
    mkdir -p "$outside/gauges" "$outside/sound" "$outside/shared/panel" "$outside/panel" "$outside/backups"
    echo "a gauge of another simulator" >"$outside/gauges/Kesk_Ravik_alt_100.gau"
    echo "a sound of another simulator" >"$outside/sound/other.wav"
    cp "$corpus"/classic/* "$outside/shared/panel/"
    cp "$corpus"/classic/* "$outside/panel/"
    echo "kept by someone else" >"$outside/backups/notes.txt"
}

# Every entry below a folder, links as links (never followed), files by
# their bytes.
every_byte() {
    (cd "$1" && find . -printf '%y %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# Runs the program, wants status `want` and a line matching `pattern`.
run() {
    local name=$1 want=$2 pattern=$3
    shift 3
    local status=0
    output=$("$@" 2>&1) || status=$?
    output=${output//$'\r'/}
    if [ "$status" -ne "$want" ] || ! grep -q -- "$pattern" <<<"$output"; then
        fail "$name: exit $status (expected $want), expected to print: $pattern"
        echo "$output" >&2
        return 1
    fi
}

# Each case: a name, the aircraft, the line wanted, and what puts the link
# in (a shell snippet run after the fixture is laid out).
cases=(
    "Gauges a link out|Other Trainer|Gauges: is a link (a symbolic link or a junction) to .*gauges; gauge-install writes nothing through a link|rm -r \"\$sim/Gauges\"; ln -s \"\$outside/gauges\" \"\$sim/Gauges\""
    "SOUND a link out|Other Trainer|Sound: is a link (a symbolic link or a junction) to .*sound; gauge-install writes nothing|rm -r \"\$sim/Sound\"; ln -s \"\$outside/sound\" \"\$sim/Sound\""
    "the alias target through a link|Other Trainer|Aircraft.Shared: is a link (a symbolic link or a junction) to .*shared|ln -s \"\$outside/shared\" \"\$sim/Aircraft/Shared\"; printf '[fltsim]\\nalias=Shared\\\\panel\\n' >\"\$sim/Aircraft/Other/panel/panel.cfg\""
    "the backup folder a link|Other Trainer|Kesk_Ravik_backups: is a link (a symbolic link or a junction) to .*backups; gauge-install writes nothing|ln -s \"\$outside/backups\" \"\$sim/Kesk_Ravik_backups\""
    "the panel folder a link out|Kesk Ravik Trainer|Aircraft.Kesk.panel: is a link (a symbolic link or a junction) to .*panel|rm -r \"\$sim/Aircraft/Kesk/panel\"; ln -s \"\$outside/panel\" \"\$sim/Aircraft/Kesk/panel\""
    "the panel file a link out|Kesk Ravik Trainer|Aircraft.Kesk.panel.panel.cfg: is a link (a symbolic link or a junction) to .*panel.cfg; gauge-install writes nothing|rm \"\$sim/Aircraft/Kesk/panel/panel.cfg\"; ln -s \"\$outside/panel/panel.cfg\" \"\$sim/Aircraft/Kesk/panel/panel.cfg\""
    "Gauges a link within the simulator|Other Trainer|Gauges: is a link (a symbolic link or a junction) to .*Gauges.real; gauge-install writes nothing|mv \"\$sim/Gauges\" \"\$sim/Gauges.real\"; ln -s Gauges.real \"\$sim/Gauges\""
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name aircraft pattern make <<<"$entry"
    lay_out
    eval "$make"
    sim_before=$(every_byte "$sim")
    outside_before=$(every_byte "$outside")
    for dry in "" --dry-run; do
        run "$name${dry:+ ($dry)}" 2 "$pattern" "${install[@]}" --sim "$prefix$sim" --aircraft "$aircraft" $dry || continue
        [ "$(grep -c '^gauge-install: ' <<<"$output")" -eq 1 ] || fail "$name: more than one error: $output"
    done
    [ "$(every_byte "$outside")" == "$outside_before" ] || fail "$name: the folder outside was changed"
    [ "$(every_byte "$sim")" == "$sim_before" ] || fail "$name: the simulator's folder was changed"
done

# --undo after a good install, with something it would put back or delete
# then replaced by a link to a copy of it outside: refused, nothing put back
# or deleted on either side.
undo_cases=(
    "the backup folder|Kesk_Ravik_backups: is a link (a symbolic link or a junction) to .*moved; gauge-install --undo deletes and writes nothing through a link|mv \"\$sim/Kesk_Ravik_backups\" \"\$outside/moved\"; ln -s \"\$outside/moved\" \"\$sim/Kesk_Ravik_backups\""
    "the Gauges folder|Gauges: is a link (a symbolic link or a junction) to .*moved; gauge-install --undo deletes and writes nothing|mv \"\$sim/Gauges\" \"\$outside/moved\"; ln -s \"\$outside/moved\" \"\$sim/Gauges\""
    "a folder in the backup|Kesk_Ravik_backups.*files: is a link (a symbolic link or a junction) to .*moved; gauge-install --undo|files=\$(echo \"\$sim\"/Kesk_Ravik_backups/*/files); mv \"\$files\" \"\$outside/moved\"; ln -s \"\$outside/moved\" \"\$files\""
)
for entry in "${undo_cases[@]}"; do
    IFS='|' read -r name pattern make <<<"$entry"
    lay_out
    run "undo, $name: the install" 0 "^installed" "${install[@]}" --sim "$prefix$sim" --aircraft "Other Trainer" || continue
    eval "$make"
    sim_before=$(every_byte "$sim")
    outside_before=$(every_byte "$outside")
    run "undo, $name a link" 2 "$pattern" "${install[@]}" --sim "$prefix$sim" --undo || true
    [ "$(every_byte "$outside")" == "$outside_before" ] || fail "undo, $name a link: the folder outside was changed"
    [ "$(every_byte "$sim")" == "$sim_before" ] || fail "undo, $name a link: the simulator's folder was changed"
done

# The simulator's folder named through a link: installed and undone to the
# byte, through it.
lay_out
ln -s "$sim" "$work/sim-link"
sim_before=$(every_byte "$sim")
if run "the simulator's folder a link" 0 "^installed" "${install[@]}" --sim "$prefix$work/sim-link" --aircraft "Other Trainer" &&
    run "the simulator's folder a link, undone" 0 "^undone: " "${install[@]}" --sim "$prefix$work/sim-link" --undo; then
    [ "$(every_byte "$sim")" == "$sim_before" ] || fail "the simulator's folder a link: not as it was after --undo"
fi

[ "$failed" -eq 0 ] || exit 1
echo "ok: ${#cases[@]} links refused before anything was written, ${#undo_cases[@]} refused by --undo, the simulator's folder named through a link installed and undone"
