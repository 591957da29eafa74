#!/usr/bin/env bash
# Draws the golden pictures (tests/render/golden/pictures/, and the panel
# corpus's tests/layout/panels/pictures/) again after a
# deliberate change to the renderer, the artwork or a golden scenario, and
# shows what changed; nothing goes into the tree until a person has looked.
#
#   scripts/update_pictures.sh           builds the native tree, runs every
#       golden scenario (which asserts each picture's state before drawing
#       it) and every command-line render (golden/*.args) into
#       build/pictures/staged/, checks that no two pictures of one gauge
#       are alike, and writes build/pictures/review.png: every picture that
#       changed beyond the comparison's tolerance, old beside new with the
#       differing pixels marked, and every new one. It lists what changed
#       and leaves the tree as it was.
#   scripts/update_pictures.sh --accept  after looking at the review sheet:
#       the staged pictures that changed or are new go into the tree, those
#       no scenario draws any more leave it, and the sheet of every golden
#       picture (docs/golden_sheet.png, linked from the README) is drawn
#       again. Then commit them.
#
# A picture within the tolerance of its golden one keeps its old file, so an
# unchanged picture never churns.
set -euo pipefail
cd "$(dirname "$0")/.."
golden=tests/render/golden
pictures=$golden/pictures
out=build/pictures
staged=$out/staged
tool=build/native/bin/gauge-pictures
host=build/native/bin/gauge-host

# Every golden picture, in the order the scenarios draw them, then the
# command line's.
picture_names() {
    for scenario in "$golden"/*.scn; do
        sed -n 's|^expect picture pictures/\([^ ]*\.png\).*|\1|p' "$scenario"
    done
    for args in "$golden"/*.args; do
        echo "$(basename "$args" .args).png"
    done
}

names=$(picture_names)
drawn() { grep -qx "$1" <<<"$names"; }

# A picture is unchanged when it matches the tree's within the tolerance.
unchanged() {
    [ -f "$pictures/$1" ] && "$tool" compare "$staged/pictures/$1" "$pictures/$1" >/dev/null
}

if [ "${1:-}" = "--accept" ]; then
    [ -d "$staged/pictures" ] || { echo "update_pictures: nothing staged; run scripts/update_pictures.sh first" >&2; exit 2; }
    cmake --build --preset native --target gauge-pictures >/dev/null
    mkdir -p "$pictures"
    accepted=0
    for name in $names; do
        [ -f "$staged/pictures/$name" ] || { echo "update_pictures: $name was not staged; run scripts/update_pictures.sh again" >&2; exit 2; }
        if ! unchanged "$name"; then
            cp "$staged/pictures/$name" "$pictures/$name"
            accepted=$((accepted + 1))
        fi
    done
    for picture in "$pictures"/*.png; do
        name=$(basename "$picture")
        if ! drawn "$name"; then
            rm -f "$picture"
            echo "removed: $name"
        fi
    done
    mkdir -p docs
    sheet=()
    for name in $names; do sheet+=("$pictures/$name"); done
    "$tool" sheet docs/golden_sheet.png --max-height 192 "${sheet[@]}" >/dev/null
    echo "== accepted $accepted pictures; docs/golden_sheet.png shows all $(wc -l <<<"$names") of them"
    GAUGE_UPDATE_PICTURES=1 build/native/bin/panel_corpus_test --gtest_brief=1 >/dev/null
    echo "== the panel corpus: $(ls tests/layout/panels/pictures/*.png | wc -l) pictures written"
    exit 0
fi

cmake --preset native >/dev/null
cmake --build --preset native
rm -rf "$staged"
mkdir -p "$staged/pictures"
cp "$golden"/*.scn "$staged/"
for scenario in "$staged"/*.scn; do
    "$host" --update-pictures --check-frames --modules build/native/modules "$scenario"
done
for args in "$golden"/*.args; do
    "$host" --modules build/native/modules --render "$staged/pictures/$(basename "$args" .args).png" \
        $(grep -v '^#' "$args")
done

staged_pictures=()
for name in $names; do staged_pictures+=("$staged/pictures/$name"); done
"$tool" distinct "${staged_pictures[@]}"

pairs=()
changed=0
for name in $names; do
    if [ ! -f "$pictures/$name" ]; then
        echo "new: $name"
        pairs+=(- "$staged/pictures/$name")
    elif ! unchanged "$name"; then
        echo "changed: $name ($("$tool" compare "$staged/pictures/$name" "$pictures/$name" | sed 's/.*differs from [^ ]* in //; s/;.*//'))"
        pairs+=("$pictures/$name" "$staged/pictures/$name")
    else
        continue
    fi
    changed=$((changed + 1))
done
for picture in "$pictures"/*.png; do
    name=$(basename "$picture")
    drawn "$name" || echo "no longer drawn: $name"
done
rm -f "$out"/review*.png "$staged"/pictures/*.diff.png
if [ "$changed" -eq 0 ]; then
    echo "== no picture changed"
    exit 0
fi
"$tool" review "$out/review.png" "${pairs[@]}" | sed 's/^/review sheet: /'
echo "== $changed pictures changed or new; look at the review sheet, then scripts/update_pictures.sh --accept"

# The panel corpus's windows and screens, compared by its own test; they are
# written only with --accept, after the review of its failures.
if ! build/native/bin/panel_corpus_test --gtest_brief=1 >"$out/panel_corpus.log" 2>&1; then
    echo "== the panel corpus's pictures differ (see $out/panel_corpus.log); --accept writes them"
fi
