#!/usr/bin/env bash
# The tools' command lines on bad input: each case is refused with exit
# status 2 and one line naming what is wrong, in time, and leaves the
# files it did not finish as they were.
#
#   command_lines.sh --work DIR --special DIR --modules DIR [--prefix P]
#                    [--art PROGRAM] [--animate PROGRAM] [--plot PROGRAM] [--fuzz PROGRAM]
#                    -- GAUGE_HOST_COMMAND...
#
# --prefix is put before the paths the programs are given (Z: under Wine);
# --special holds pipe.png (a pipe) and zero.png (a link to /dev/zero).
# gauge-art, gauge-animate, bench-plot and gauge-fuzz are native programs:
# their cases run when they are given.
set -uo pipefail
prefix="" art="" animate="" plot="" fuzz=""
while [ $# -gt 0 ]; do
    case $1 in
    --work) work=$2; shift 2 ;;
    --special) special=$2; shift 2 ;;
    --modules) modules=$2; shift 2 ;;
    --prefix) prefix=$2; shift 2 ;;
    --art) art=$2; shift 2 ;;
    --animate) animate=$2; shift 2 ;;
    --plot) plot=$2; shift 2 ;;
    --fuzz) fuzz=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "command_lines: unknown option $1" >&2; exit 2 ;;
    esac
done
host=("$@")
failures=0
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 2

# expect STATUS PATTERN COMMAND...: the command exits with STATUS within a
# minute (a pipe opened would wait for ever), and its output matches the
# extended regular expression PATTERN.
expect() {
    local status=$1 pattern=$2
    shift 2
    local output result=0
    output=$(timeout 60 "$@" 2>&1) || result=$?
    if [ "$result" -ne "$status" ] || ! grep -Eq -- "$pattern" <<<"$output"; then
        echo "FAIL: $* -> exit $result (expected $status), output:" >&2
        sed 's/^/    /' <<<"$output" >&2
        echo "    expected to match: $pattern" >&2
        failures=$((failures + 1))
    fi
}

# unchanged FILE TEXT: FILE still holds TEXT.
unchanged() {
    if [ "$(cat "$1")" != "$2" ]; then
        echo "FAIL: $1 was changed or removed" >&2
        failures=$((failures + 1))
    fi
}

# only FOLDER NAME...: nothing but these names in FOLDER (no temporary
# left behind).
only() {
    local folder=$1
    shift
    local names expected=""
    names=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
    [ $# -eq 0 ] || expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    if [ "$names" != "$expected" ]; then
        echo "FAIL: $folder holds $names; expected $*" >&2
        failures=$((failures + 1))
    fi
}

# "${limited[@]}" BLOCKS COMMAND...: the command with files of at most
# BLOCKS kilobytes, which stands in for a full disk.
limited=(bash -c 'trap "" XFSZ; ulimit -f "$0"; exec "$@"')

P=$prefix
gh=("${host[@]}" --modules "$P$modules")

# gauge-host: every value read as a scenario line reads it, each path one
# word; nothing pasted into a run.
expect 2 "--updates '1\\\\x0Arender \"y.png\"': bad number" "${gh[@]}" --render "$P$work/x.png" --updates $'1\nrender "y.png"' host_dials
[ ! -e y.png ] || { echo "FAIL: an injected render ran" >&2; failures=$((failures + 1)); }
expect 2 "--updates needs a value, not an empty one" "${gh[@]}" --render "$P$work/x.png" --updates "" host_dials
expect 2 "--token '\\\\x0A61=5': bad number '\\\\x0A61' for a token" "${gh[@]}" --render "$P$work/x.png" --token $'\n61=5' host_dials
expect 2 "--render needs a value, not an empty one" "${gh[@]}" --render "" host_dials
expect 2 "--token '4294967295=1': number '4294967295' for a token is out of range" "${gh[@]}" --render "$P$work/x.png" --token 4294967295=1 host_dials
expect 2 "--token '61=1e400': number '1e400' for a token value is too large for a double" "${gh[@]}" --render "$P$work/x.png" --token 61=1e400 host_dials
expect 2 "--modules needs a value, not an empty one" "${host[@]}" --modules "" --render x.png host_dials
expect 2 "--modules $P$work/nowhere: does not exist" "${host[@]}" --modules "$P$work/nowhere" --render x.png host_dials
expect 2 "an empty argument where a file was expected" "${gh[@]}" --render "$P$work/x.png" ""
expect 0 "" "${gh[@]}" --render "$P$work/x.png" --token 61=5 --updates 2 host_dials
[ -s x.png ] || { echo "FAIL: the drawing was not written" >&2; failures=$((failures + 1)); }
# Paths that are not regular files: never opened.
expect 2 "$P$special/pipe.png: is not a regular file \(a device or a pipe\)" "${gh[@]}" --render "$P$work/x.png" "$P$special/pipe.png"
expect 2 "$P$special/zero.png: is not a regular file" "${gh[@]}" --render "$P$work/x.png" "$P$special/zero.png"
expect 2 "$P$special/pipe.png: cannot be written \(a device or a pipe stands there, not a file\)" "${gh[@]}" --render "$P$special/pipe.png" host_dials
expect 2 "$P$special/zero.png: is not a regular file" "${host[@]}" "$P$special/zero.png"
expect 2 "$P$work/sub/x.png: cannot be written \(its folder $P$work/sub does not exist\)" "${gh[@]}" --render "$P$work/sub/x.png" host_dials
expect 2 "$P$special/pipe.png: cannot be written as the sound log" "${gh[@]}" --sound-log "$P$special/pipe.png" --render "$P$work/x.png" host_dials
# A panel's errors name the panel file and its line.
: >empty.cfg
expect 2 "^$P$work/empty.cfg: the panel has no \[WindowNN\] or \[VcockpitNN\] section" "${gh[@]}" --panel "$P$work/empty.cfg"
printf '[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=8,8\n\033[2Jbogus=1\n' >escape.cfg
expect 0 "escape.cfg:5: key '\\\\x1B\[2jbogus' in \[Window00\] is not used here" "${gh[@]}" --panel "$P$work/escape.cfg"

if [ -n "$art" ]; then
    # gauge-art: numbers that do not fit are refused, and bad input is
    # status 2 like every tool's.
    expect 2 "^gauge-art: bad id in '0x100000000:10x10:8': a resource id is 0x1 to 0xFFFF" "$art" bitmaps --plain out 0x100000000:10x10:8
    expect 2 "^gauge-art: bad scale '0.5abc': a number from 0.05 to 2" "$art" contact-sheet sheet.png 0.5abc "$modules" host_dials.bitmaps
    expect 2 "^usage: gauge-art" "$art" bitmaps
    expect 2 "^gauge-art: $work/nowhere/host_dials.bitmaps: does not exist" "$art" contact-sheet sheet.png 0.5 "$work/nowhere" host_dials.bitmaps
    # What stands where an output goes is looked at, never read or opened.
    mkdir -p sounds && mkfifo sounds/Kesk_Ravik_sw1.wav && ln -s /dev/zero sounds/Kesk_Ravik_sw2.wav
    expect 2 "sounds/Kesk_Ravik_sw1.wav: cannot be written \(a device or a pipe stands there, not a file\)" "$art" sounds sounds
    rm sounds/Kesk_Ravik_sw1.wav
    expect 2 "sounds/Kesk_Ravik_sw2.wav: cannot be written \(a device or a pipe stands there, not a file\)" "$art" sounds sounds
    rm sounds/*
    # A full disk: the old files stay, no temporary is left, status 2.
    echo "an old sheet" >sheet.png
    expect 2 "^gauge-art: sheet.png: cannot be written \(" "${limited[@]}" 0 "$art" contact-sheet sheet.png 0.5 "$modules" host_dials.bitmaps
    unchanged sheet.png "an old sheet"
    expect 2 "cannot be written \(" "${limited[@]}" 0 "$art" sounds sounds
    only sounds
    expect 0 "" "$art" contact-sheet sheet.png 0.5 "$modules" host_dials.bitmaps
    # A bitmap that is no file is refused, naming it.
    mkdir -p root/module && mkfifo root/module/0x1000.bmp
    expect 2 "root/module/0x1000.bmp: is not a regular file" "$art" contact-sheet other.png 0.5 root module
fi

if [ -n "$animate" ]; then
    expect 2 "$special/pipe.png: is not a regular file" "$animate" --delay 100 anim.webp "$special/pipe.png"
    expect 2 "$special/zero.png: is not a regular file" "$animate" --delay 100 anim.webp "$special/zero.png"
    expect 2 "$special/pipe.png: cannot be written \(a device or a pipe stands there" "$animate" --delay 100 "$special/pipe.png" x.png
    echo "an old animation" >anim.webp
    mkdir -p frames && cp x.png frames/
    expect 2 "anim.webp: cannot be written \(" "${limited[@]}" 0 "$animate" --delay 100 anim.webp x.png x.png
    unchanged anim.webp "an old animation"
    only frames x.png
    expect 2 "^gauge-animate: --delay 1x is out of range" "$animate" --delay 1x anim.webp x.png
fi

if [ -n "$plot" ]; then
    expect 2 "$special/pipe.png: is not a regular file" "$plot" "$special/pipe.png" plot.png
    printf 'update\t1.5\t2\tmax\tone update\n' >results.tsv
    expect 0 "" "$plot" results.tsv plot.png
    printf 'update\t0.5abc\t2\tmax\tone update\n' >bad.tsv
    expect 2 "^bad.tsv:1: the ratio and the goal must be numbers" "$plot" bad.tsv plot.png
    expect 2 "$special/zero.png: cannot be written \(a device or a pipe stands there" "$plot" results.tsv "$special/zero.png"
fi

if [ -n "$fuzz" ]; then
    expect 2 "^gauge-fuzz: $special/zero.png: is not a regular file" "$fuzz" --modules "$modules" --manifest "$special/zero.png"
fi

if [ $failures -ne 0 ]; then
    echo "command_lines: $failures cases failed" >&2
    exit 1
fi
echo "command_lines: every case refused as it should be"
