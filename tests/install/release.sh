#!/usr/bin/env bash
# The release as a pilot gets it: scripts/release.sh run twice gives the
# same bytes; the zip unpacked into a fresh folder holds every file its
# SHA256SUMS lists, each with its sum, and nothing else; each program and
# each module's version resource says the VERSION file's version; its gauge-install puts the gauges into a
# simulator's folder, its gauge-doctor finds nothing, --undo leaves every
# byte as it was (programs.sh); on win32 its serve.cmd serves the panel in
# a browser and a click is answered (release_panel.mjs).
#
#   release.sh --source DIR --work DIR --target native|win32
#              --corpus DIR --fssound FILE --prefix P
#              [--native-bin DIR] [--build DIR]
# Natively the build's own programs (in --native-bin) are run on the
# unpacked tree; on win32 the unpacked Windows programs under Wine, with
# the prefix of --build.
set -euo pipefail
native_bin='' build=''
while [ $# -gt 0 ]; do
    case $1 in
        --source) source_dir=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --target) target=$2; shift 2 ;;
        --corpus) corpus=$2; shift 2 ;;
        --fssound) fssound=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        --native-bin) native_bin=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        *) echo "release.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
version=$(head -n1 "$source_dir/VERSION")
name=Kesk_Ravik_panel-$version
bash "$source_dir/scripts/release.sh" --no-build --out "$work/first" >/dev/null
bash "$source_dir/scripts/release.sh" --no-build --out "$work/second" >/dev/null
zip=$work/first/$name.zip
[ -f "$zip" ] || fail "scripts/release.sh made no $name.zip"
cmp "$zip" "$work/second/$name.zip" || fail "the release made twice differs"

python3 -m zipfile -e "$zip" "$work/unpacked"
release=$work/unpacked/$name
[ -d "$release" ] || fail "the zip holds no folder $name"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "a file of the release does not match SHA256SUMS"
listed=$(sed 's/^[0-9a-f]*  //' "$release/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$release" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS does not list exactly the release's files:
$(diff <(echo "$listed") <(echo "$present"))"
for part in Gauges/Kesk_Ravik_spd_100.gau Gauges/Zo_Compass.gau Gauges/Kesk_Ravik_link_100.gau \
            SOUND/Kesk_Ravik_sw1.wav panel/panel.cfg \
            panel/Kesk_Ravik_panel.bmp gauge-install.exe gauge-doctor.exe live/gauge-host.exe live/FSSound.dll \
            serve.cmd README.txt CHANGELOG.txt; do
    [ -f "$release/$part" ] || fail "the release holds no $part"
done
[ "$(ls "$release/Gauges" | wc -l)" = 18 ] ||
    fail "the release's Gauges holds $(ls "$release/Gauges" | wc -l) files, not the 17 instruments and the link"

# Each module's version resource names the release as its product's version.
python3 - "$version" "$release"/Gauges/*.gau <<'PY' || fail "a module does not carry the release's version"
import sys
version, modules = sys.argv[1], sys.argv[2:]
key = "ProductVersion\0".encode("utf-16-le")
bad = 0
for module in modules:
    data = open(module, "rb").read()
    at = data.find(key)
    found = data[at + len(key):at + len(key) + 64].decode("utf-16-le", "replace").lstrip("\0").split("\0")[0] if at >= 0 else None
    if found != version:
        print(f"{module}: ProductVersion {found!r}, not {version!r}", file=sys.stderr)
        bad = 1
sys.exit(bad)
PY

if [ "$target" = win32 ]; then
    wine=(env WINE_BUILD_DIR="$build" "$source_dir/cmake/wine-run")
    install=("${wine[@]}" "$release/gauge-install.exe")
    doctor=("${wine[@]}" "$release/gauge-doctor.exe")
    host=("${wine[@]}" "$release/live/gauge-host.exe")
else
    install=("$native_bin/gauge-install" --from "$release")
    doctor=("$native_bin/gauge-doctor")
    host=("$native_bin/gauge-host")
fi
for program in install doctor host; do
    declare -n run_it=$program
    said=$("${run_it[@]}" --version 2>&1 | tr -d '\r')
    [ "$said" = "gauge-$program $version" ] || fail "gauge-$program --version said '$said', not 'gauge-$program $version'"
done

bash "$source_dir/tests/install/programs.sh" --work "$work/install" --corpus "$corpus" --fssound "$fssound" \
    --prefix "$prefix" --install "${install[@]}" --doctor "${doctor[@]}"

if [ "$target" = win32 ]; then
    browser=$source_dir/tests/serve/browser
    [ -d "$browser/node_modules/playwright-core" ] ||
        fail "$browser/node_modules holds no playwright-core: scripts/setup.sh installs it (npm ci there)"
    GAUGE_SERVE_TARGET=win32 GAUGE_BUILD_DIR="$build" GAUGE_RELEASE_DIR="$release" \
        GAUGE_HOST_PROGRAM="$release/live/gauge-host.exe" node --test "$browser/release_panel.mjs"
fi
echo "ok: $name.zip made twice alike, unpacked, its sums right, installed, found clean, undone to the byte"
