#!/usr/bin/env bash
# The pilot's tools on a simulator folder of pilots' aircraft (the corpus in
# pilots/: old and new panels, pop-ups only, a virtual cockpit only, an
# editor's panel of nineteen windows, an alias two aircraft share, a hidden
# Window00, a board with a see-through windshield, every lenient line, XML
# gauges and a cabinet, modules that are missing), each aircraft as a pilot
# runs them: gauge-host draws its panel, gauge-doctor checks it and draws
# its windows, gauge-install's dry runs change nothing, the install (a
# pop-up, then --main) either installs or refuses changing nothing, the
# doctor again, and --undo puts back every byte. What each must give is in
# pilots/expected.txt.
#
#   pilots.sh --work DIR --modules DIR --set FILE --fssound FILE --prefix P
#             --host CMD... --install CMD... --doctor CMD...
# --modules is the folder gauge-host loads our modules from, --set another
# maker's gauge set (a .gau) put into the simulator's Gauges; P is put
# before every path the programs are given (Z: under Wine).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=() install=() doctor=()
while [ $# -gt 0 ]; do
    case $1 in
        --work) work=$2; shift 2 ;;
        --modules) modules=$2; shift 2 ;;
        --set) set_module=$2; shift 2 ;;
        --fssound) fssound=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        --host | --install | --doctor)
            list=${1#--}; shift
            while [ $# -gt 0 ] && [[ $1 != --install && $1 != --doctor && $1 != --host ]]; do
                eval "$list+=(\"\$1\")"; shift
            done ;;
        *) echo "pilots.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
for needed in work modules set_module fssound prefix; do
    [ -n "${!needed+x}" ] || { echo "pilots.sh: --${needed/_module/} is needed" >&2; exit 2; }
done
[ -f "$set_module" ] || { echo "pilots.sh: $set_module: no such file (build the win32 tree too)" >&2; exit 2; }

sim=$work/sim
pictures=$work/pictures

# The simulator's folder as the template has it, with what is built: the
# other maker's set as two modules (one in a folder below Gauges), the
# boards, the sound library.
lay_out() {
    rm -rf "$sim" && mkdir -p "$work" && cp -R "$here/pilots/sim" "$sim" || return 1
    cp "$set_module" "$sim/Gauges/Tarn_Basic.gau" && cp "$set_module" "$sim/Gauges/Radios/Tarn_Stack.gau" || return 1
    python3 "$here/pilots/boards.py" "$sim" || return 1
    if [ -f "$fssound" ]; then cp "$fssound" "$sim/FSSound.dll"; else echo "the simulator's sound library" >"$sim/FSSound.dll"; fi
}

every_byte() {
    (cd "$sim" && find . -type d | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

# The sections of a panel file, one a line, in lower case.
sections() { tr -d '\r' <"$1" | sed -n 's/^[[:space:]]*\[\([^]]*\)\].*/\1/p' | tr 'A-Z' 'a-z'; }

# Each line an install added to a panel file that says something (`diff`
# of before and after, which must show nothing else), as "SECTION<TAB>line",
# the section in lower case; CHANGED where a line was changed or removed.
added_lines() {
    local before=$1 after=$2 numbers
    if diff "$before" "$after" | grep -v '^>' | grep -qvE '^[0-9]+a[0-9]+(,[0-9]+)?$'; then
        echo "CHANGED"
        return
    fi
    numbers=$(diff "$before" "$after" | sed -n 's/^[0-9]*a\([0-9]*\)\(,\([0-9]*\)\)\{0,1\}$/\1 \3/p')
    tr -d '\r' <"$after" | awk -v ranges="$numbers" '
        BEGIN { n = split(ranges, r, "[ \n]"); for (i = 1; i <= n; i += 2) if (r[i] != "") { last = r[i + 1] == "" ? r[i] : r[i + 1]; for (k = r[i]; k <= last; ++k) added[k] = 1 } }
        /^[[:space:]]*\[[^]]*\]/ { s = $0; sub(/^[[:space:]]*\[/, "", s); sub(/\].*/, "", s); section = tolower(s) }
        (NR in added) { c = $0; sub(/(\/\/|;).*/, "", c); if (c ~ /[^[:space:]]/) print section "\t" $0 }'
}

failures=0
problems=()
fail() { problems+=("$*"); }

# A program run: its exit status in $status, what it printed in $output.
# Through a file, not a pipe: Wine's services, when the program starts
# them, keep a pipe open after it has ended.
run() {
    status=0
    "$@" >"$work/output.txt" 2>&1 </dev/null || status=$?
    output=$(tr -d '\r' <"$work/output.txt")
}

# The expected status, or a problem naming the step.
expect_status() {
    local step=$1 want=$2
    if [ "$status" != "$want" ]; then
        fail "$step: exit $status, expected $want"
        printf '%s\n' "$output" | sed 's/^/    /' | tail -15 >>"$work/$name.log"
        return 1
    fi
}

picture_written() {
    local step=$1 file=$2
    if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        fail "$step: no picture $file"
        return 1
    fi
}

pictures_written() {
    local step=$1 folder=$2 any=
    for file in "$folder"/*.png; do
        [ -e "$file" ] || break
        picture_written "$step" "$file" || return 1
        any=1
    done
    [ -n "$any" ] || fail "$step: no picture in $folder"
}

same_bytes() {
    local step=$1 before=$2 now
    now=$(every_byte)
    if [ "$before" != "$now" ]; then
        fail "$step: the simulator's folder changed:"
        diff <(echo "$before") <(echo "$now") | head -20 | sed 's/^/    /' >>"$work/$name.log"
        return 1
    fi
}

doctor_step() {
    local step=$1 want=$2 folder=$3
    mkdir -p "$folder"
    run "${doctor[@]}" --sim "$prefix$sim" --aircraft "$name" --render "$prefix$folder"
    expect_status "$step" "$want" && pictures_written "$step" "$folder"
}

# One install (`--main` or not) and what follows it: the doctor, the lines
# added where they belong, the undo to the byte; or a refusal changing nothing.
install_step() {
    local what=$1 want=$2 onto=$3 after=$4 pristine=$5
    shift 5
    local panel_file=$sim/$panel_dir/panel.cfg
    cp "$panel_file" "$work/panel_before.cfg"
    run "${install[@]}" --sim "$prefix$sim" --aircraft "$name" "$@"
    if ! expect_status "$what" "$want"; then
        [ "$status" != 0 ] || run "${install[@]}" --sim "$prefix$sim" --undo
        return 1
    fi
    if [ "$want" = 2 ]; then
        same_bytes "$what refused" "$pristine"
        return
    fi
    local added wrong
    added=$(added_lines "$work/panel_before.cfg" "$panel_file")
    if [ "$added" = CHANGED ]; then
        fail "$what: lines of the panel file were changed or removed, not only added"
    elif [ -z "$added" ]; then
        fail "$what: no line added to $panel_dir/panel.cfg"
    elif [ "$onto" = popup ]; then
        local new
        new=$(comm -13 <(sections "$work/panel_before.cfg" | sort) <(sections "$panel_file" | sort) |
            grep -vx "window titles" | tr '\n' ' ' | sed 's/ $//')
        [ "$(wc -w <<<"$new")" = 1 ] || fail "$what: added the sections '$new', expected one window"
        [ "$new" != window00 ] || fail "$what: our pop-up is [Window00], the main window"
        wrong=$(cut -f1 <<<"$added" | grep -vxF -e "$new" -e "window titles" | sort -u | tr '\n' ' ')
        [ -z "$wrong" ] || fail "$what: added lines to [$wrong]"
    else
        wrong=$(cut -f1 <<<"$added" | grep -vxi -e "$onto" | sort -u | tr '\n' ' ')
        [ -z "$wrong" ] || fail "$what: added lines to [$wrong], expected only [$onto]"
    fi
    if [ "$onto" != popup ]; then
        draw "$what: gauge-host" "${name// /_}_main.png"
        if [ "$keep" != - ]; then
            draw "$what: gauge-host" "${name// /_}_${onto}_main.png" --window "$onto"
            run python3 "$here/pilots/same_pixels.py" "$pictures/${name// /_}_$onto.png" \
                "$pictures/${name// /_}_${onto}_main.png" $keep
            [ "$status" = 0 ] || fail "$what: covers board it must leave as it is on [$onto]: $output"
        fi
    fi
    doctor_step "$what: the doctor after it" "$after" "$pictures/${name// /_}_${what//[ -]/}"
    run "${install[@]}" --sim "$prefix$sim" --undo
    expect_status "$what: --undo" 0 && same_bytes "$what: --undo" "$pristine"
}

# The pilot's screen as gauge-host draws it, or with --window one window alone.
draw() {
    local step=$1 file=$pictures/$2
    shift 2
    [ $# -gt 0 ] || set -- --screen 1024x768
    run "${host[@]}" --modules "$prefix$modules" --panel "$prefix$sim/$panel_dir" --render "$prefix$file" "$@"
    expect_status "$step" 0 && picture_written "$step" "$file"
}

lay_out || { echo "FAIL: the simulator's folder could not be laid out" >&2; exit 1; }
rm -rf "$pictures" && mkdir -p "$pictures"
rows=0
while IFS='|' read -r name panel_dir doctor_want install_want after_want main_want onto keep shared names; do
    name=$(echo "$name" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    [[ -z $name || $name == \#* ]] && continue
    read -r panel_dir <<<"$panel_dir"; read -r doctor_want <<<"$doctor_want"; read -r install_want <<<"$install_want"
    read -r after_want <<<"$after_want"; read -r main_want <<<"$main_want"; read -r onto <<<"$onto"; keep=$(echo $keep); shared=$(echo $shared); read -r names <<<"$names"
    rows=$((rows + 1))
    problems=()
    : >"$work/$name.log"
    pristine=$(every_byte)
    draw "gauge-host" "${name// /_}.png"
    [ "$keep" = - ] || draw "gauge-host" "${name// /_}_$onto.png" --window "$onto"
    doctor_step "gauge-doctor" "$doctor_want" "$pictures/${name// /_}_doctor"
    if [ "$names" != - ]; then
        IFS=, read -r -a words <<<"$names"
        for word in "${words[@]}"; do
            grep -qF -- "$word" <<<"$output" || fail "gauge-doctor: does not name $word"
        done
    fi
    run "${install[@]}" --sim "$prefix$sim" --aircraft "$name" --dry-run
    expect_status "--dry-run" "$install_want"
    same_bytes "--dry-run" "$pristine"
    if [ "$shared" != - ]; then
        IFS=, read -r -a words <<<"$shared"
        for word in "${words[@]}"; do
            grep -qF -- "$word" <<<"$output" || fail "--dry-run: does not name $word, who flies with this panel too"
        done
    fi
    run "${install[@]}" --sim "$prefix$sim" --aircraft "$name" --main --dry-run
    expect_status "--main --dry-run" "$main_want"
    same_bytes "--main --dry-run" "$pristine"
    install_step "install" "$install_want" popup "$after_want" "$pristine"
    install_step "--main" "$main_want" "$onto" "$after_want" "$pristine" --main
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $name: doctor $doctor_want, install $install_want, after $after_want, --main $main_want$([ "$onto" = - ] || echo " onto $onto")"
    else
        failures=$((failures + 1))
        echo "FAIL $name:"
        printf '    %s\n' "${problems[@]}"
        sed 's/^/  /' "$work/$name.log"
        # The next aircraft starts from the template again.
        [ "$(every_byte)" = "$pristine" ] || lay_out || exit 1
    fi
done <"$here/pilots/expected.txt"
echo "$((rows - failures)) passed, $failures failed (pictures in $pictures)"
[ "$rows" -gt 0 ] && [ "$failures" -eq 0 ]
