#!/usr/bin/env bash
# Regenerates the golden pictures (tests/render/golden/pictures/, and the
# panel corpus's tests/sim/panels/pictures/) after a
# deliberate change to the renderer or the artwork: builds the native tree
# and runs every golden scenario with --update-pictures, which writes each
# `expect picture` file instead of comparing it. Review the pictures (git
# diff shows which changed), then commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native
mkdir -p tests/render/golden/pictures
rm -f tests/render/golden/pictures/*.actual.png tests/render/golden/pictures/*.diff.png
for scenario in tests/render/golden/*.scn; do
    build/native/bin/gauge-host --update-pictures --check-frames --modules build/native/modules "$scenario"
done
# The panel corpus: every window and screen of tests/sim/panels/.
GAUGE_UPDATE_PICTURES=1 build/native/bin/panel_corpus_test --gtest_brief=1
echo "== $(ls tests/render/golden/pictures/*.png | wc -l) pictures, $(cat tests/render/golden/pictures/*.png | wc -c) bytes"
echo "== $(ls tests/sim/panels/pictures/*.png | wc -l) panel pictures, $(cat tests/sim/panels/pictures/*.png | wc -c) bytes"
