#!/usr/bin/env bash
# FlightGear flies the panel: its Cessna 172P (c172p) in the air over its
# default airport, without a screen, sends its values to the panel through
# panel/feeds/flightgear.cfg, and takes the panel's levers, magneto switch,
# crank, fuel cock and altimeter knob back.
#
#   scripts/flightgear.sh [--minutes N] [--target native|win32]
#       flies N minutes (10) on the native modules (or the .gau files under
#       Wine): the live panel fed by FlightGear, at http://127.0.0.1:8018/
#       (GAUGE_SERVE_PORT), to fly in a browser beside it
#   scripts/flightgear.sh --check [--target native|win32|both]
#       flies two minutes on each target (both by default) and asserts that
#       the gauges follow FlightGear's values through their conversions,
#       that the lines carry FlightGear's own properties, and that clicks on
#       the throttle, the mixture and the magneto switch change FlightGear's
#       properties and the crank turns its starter; a picture of the panel
#       beside FlightGear's values goes to build/flightgear/panel_TARGET.png
#
# Installs what is missing from Debian's packages (apt-get, through sudo
# when not root): FlightGear and its data (about 2.6 GB), Xvfb, xauth and
# dbus-run-session; then puts our two protocol files in FlightGear's
# Protocol folder, where its generic option looks for them. Builds the tree
# first when it is not built. FlightGear takes about a minute to start here;
# the script waits for its first line, five minutes at most. Its log is
# build/flightgear/fgfs.log. Ports on 127.0.0.1: FLIGHTGEAR_FEED_PORT (5501)
# FlightGear to the panel, the one after it the panel to FlightGear,
# FLIGHTGEAR_HTTP_PORT (5480) FlightGear's property server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/flightgear
check=0
minutes=10
target=
while [ $# -gt 0 ]; do
    case $1 in
    --check) check=1 ;;
    --minutes)
        minutes=${2:-}
        shift
        [[ $minutes =~ ^[1-9][0-9]{0,2}$ ]] || { echo "flightgear: --minutes takes 1 to 999" >&2; exit 2; }
        ;;
    --target)
        target=${2:-}
        shift
        [[ $target =~ ^(native|win32|both)$ ]] || { echo "flightgear: --target is native, win32 or both" >&2; exit 2; }
        ;;
    -h | --help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "flightgear: unknown argument '$1' (see --help)" >&2
        exit 2
        ;;
    esac
    shift
done
if [ $check -eq 1 ]; then
    targets=${target:-both}
    [ "$targets" = both ] && targets="native win32"
else
    [ "${target:-native}" = both ] && { echo "flightgear: flying takes one --target" >&2; exit 2; }
    targets=${target:-native}
fi
feed_port=${FLIGHTGEAR_FEED_PORT:-5501}
send_port=$((feed_port + 1))
http_port=${FLIGHTGEAR_HTTP_PORT:-5480}
fgfs=/usr/games/fgfs
fg_root=/usr/share/games/flightgear

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ! -x $fgfs ] || ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null ||
    ! command -v dbus-run-session >/dev/null; then
    echo "flightgear: installing FlightGear and its data (about 2.6 GB), Xvfb, xauth and dbus-run-session from Debian's packages"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        flightgear xvfb xauth dbus-daemon >/dev/null
fi
[ -d $fg_root/Protocol ] || { echo "flightgear: FlightGear's data is not in $fg_root" >&2; exit 2; }
for protocol in panel/feeds/flightgear/*.xml; do
    cmp -s "$protocol" "$fg_root/Protocol/$(basename "$protocol")" || as_root install -m 644 "$protocol" $fg_root/Protocol/
done

if [ ! -x build/native/bin/gauge-host ] || [ ! -x build/win32/bin/gauge-host.exe ] || [ ! -f build/dist/panel/panel.cfg ]; then
    echo "flightgear: building the tree first (logs in build/logs/)"
    mkdir -p build/logs
    bash scripts/setup.sh >build/logs/setup.log 2>&1 || { cat build/logs/setup.log; exit 1; }
    bash scripts/build.sh >build/logs/build.log 2>&1 || { cat build/logs/build.log; exit 1; }
fi

for port in "udp $feed_port" "udp $send_port" "tcp $http_port"; do
    set -- $port
    # A TCP server binds over connections closed a moment ago: the probe too.
    if ! python3 -c "
import socket, sys
tcp = sys.argv[1] == 'tcp'
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM if tcp else socket.SOCK_DGRAM)
if tcp: s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', int(sys.argv[2])))" "$1" "$2" 2>/dev/null; then
        echo "flightgear: $1 port $2 on 127.0.0.1 is taken; set FLIGHTGEAR_FEED_PORT (the feed's two ports) or FLIGHTGEAR_HTTP_PORT" >&2
        exit 2
    fi
done

mkdir -p $out/home
flightgear=
stop_flightgear() {
    if [ -n "$flightgear" ]; then
        kill -- -"$flightgear" 2>/dev/null || true
        wait "$flightgear" 2>/dev/null || true
    fi
    flightgear=
}
trap stop_flightgear EXIT
# FlightGear in a session of its own, so that it, its screen and its bus
# end together. Under software rendering it now and then crashes while it
# loads its scenery: then it is started once more.
export FLIGHTGEAR_FEED_PORT=$feed_port FLIGHTGEAR_HTTP_PORT=$http_port
start=$SECONDS
for attempt in 1 2; do
    echo "flightgear: starting FlightGear (its log: $out/fgfs.log)"
    setsid env FG_HOME="$root/$out/home" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=4 \
        dbus-run-session -- xvfb-run -a -s "-screen 0 800x600x24" \
        $fgfs --aircraft=c172p --airport=KSFO --in-air --altitude=7000 --vc=100 --heading=280 --timeofday=noon \
        --disable-sound --disable-terrasync --disable-splash-screen --disable-real-weather-fetch --disable-ai-models \
        --disable-clouds --disable-random-objects --fog-fastest --geometry=400x300 \
        --prop:/sim/rendering/random-vegetation=false --prop:/sim/rendering/random-buildings=false \
        --httpd=$http_port \
        --generic=socket,out,10,127.0.0.1,$feed_port,udp,kesk_ravik_out \
        --generic=socket,in,10,127.0.0.1,$send_port,udp,kesk_ravik_in \
        </dev/null >$out/fgfs.log 2>&1 &
    flightgear=$!
    waited=0
    python3 scripts/flightgear_check.py wait --pid "$flightgear" --limit 300 || waited=$?
    [ $waited -eq 0 ] && break
    stop_flightgear
    if [ $waited -ne 3 ] || [ $attempt -eq 2 ]; then exit 2; fi
    cp $out/fgfs.log $out/fgfs.crashed.log
    echo "flightgear: FlightGear ended; its log is kept as $out/fgfs.crashed.log; once more"
done
echo "flightgear: FlightGear flies $((SECONDS - start)) s after its start"

status=0
for t in $targets; do
    if [ $check -eq 1 ]; then
        python3 scripts/flightgear_check.py check --target "$t" || status=1
    else
        python3 scripts/flightgear_check.py fly --target "$t" --minutes "$minutes" || status=1
    fi
done
if [ $check -eq 1 ]; then
    [ $status -eq 0 ] && echo "flightgear: check passed on $targets in $((SECONDS - start)) s" ||
        echo "flightgear: check FAILED; see above and $out/" >&2
fi
exit $status
