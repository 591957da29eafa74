#!/usr/bin/env bash
# Makes the release a pilot downloads, build/release/Kesk_Ravik_panel-VERSION.zip
# (VERSION from the VERSION file): the installable tree of build/dist (the
# gauges, their sounds, the panel, the Windows programs, the live panel in
# live/ with serve.cmd, README.txt), the changelog and SHA256SUMS of every
# file, in one folder of the same name. The archive is reproducible:
# its entries in one order, each with one fixed time and fixed permissions,
# so the same built files give the same bytes.
#
#   scripts/release.sh [--no-build] [--out DIR]
#
# Builds both targets first (scripts/build.sh) unless --no-build is given.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$source_dir/build/release
build=1
while [ $# -gt 0 ]; do
    case $1 in
        --no-build) build=0; shift ;;
        --out) [ $# -ge 2 ] && [ -n "$2" ] || { echo "release.sh: --out needs a folder" >&2; exit 2; }
               out=$2; shift 2 ;;
        *) echo "release.sh: unknown argument $1 (usage: release.sh [--no-build] [--out DIR])" >&2; exit 2 ;;
    esac
done

version=$(head -n1 "$source_dir/VERSION")
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "release.sh: $source_dir/VERSION: expected a version such as 1.0.0 on its first line, not '$version'" >&2
    exit 2
fi
changelog=$source_dir/CHANGELOG.txt
if [ "$(grep -m1 -o '^[0-9][0-9.]*' "$changelog" || true)" != "$version" ]; then
    echo "release.sh: $changelog: its first entry is not for version $version" >&2
    exit 2
fi

if [ "$build" = 1 ]; then bash "$source_dir/scripts/build.sh"; fi

dist=$source_dir/build/dist
shipped=(Gauges SOUND panel live gauge-install.exe gauge-doctor.exe serve.cmd README.txt)
for part in "${shipped[@]}"; do
    [ -e "$dist/$part" ] || { echo "release.sh: $dist/$part is missing: build both targets first (scripts/build.sh)" >&2; exit 2; }
done

name=Kesk_Ravik_panel-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/$name
mkdir -p "$root"
for part in "${shipped[@]}"; do cp -r "$dist/$part" "$root/"; done
# Text files as Windows shows them.
sed -i 's/\r*$/\r/' "$root/README.txt"
sed 's/\r*$/\r/' "$changelog" >"$root/CHANGELOG.txt"
(cd "$root" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)

mkdir -p "$out"
python3 - "$stage" "$name" "$out/$name.zip" <<'PY'
import os, sys, zipfile
stage, name, target = sys.argv[1:]
paths = []
for folder, dirs, files in os.walk(os.path.join(stage, name)):
    for f in files:
        paths.append(os.path.relpath(os.path.join(folder, f), stage))
temporary = target + ".part"
with zipfile.ZipFile(temporary, "w") as archive:
    for path in sorted(p.replace(os.sep, "/") for p in paths):
        entry = zipfile.ZipInfo(path, date_time=(2000, 1, 1, 0, 0, 0))
        entry.create_system = 3
        entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, path), "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
os.replace(temporary, target)
PY
echo "release: $out/$name.zip"
