#!/usr/bin/env bash
# The tree's C and C++ sources in the one style of .clang-format.
#
#   scripts/format.sh          rewrites every source that strays from it
#   scripts/format.sh check    lists those sources and fails, changing nothing
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-fix}
if ! command -v clang-format >/dev/null; then
    echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
    exit 2
fi
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
case $mode in
fix)
    clang-format -i "${sources[@]}"
    echo "format: ${#sources[@]} sources in the tree's style"
    ;;
check)
    strays=()
    for source in "${sources[@]}"; do
        if ! clang-format --dry-run --Werror "$source" >/dev/null 2>&1; then strays+=("$source"); fi
    done
    if [ ${#strays[@]} -ne 0 ]; then
        printf 'format: %s strays from .clang-format\n' "${strays[@]}"
        echo "format: ${#strays[@]} of ${#sources[@]} sources stray; scripts/format.sh rewrites them" >&2
        exit 1
    fi
    echo "format: all ${#sources[@]} sources follow .clang-format"
    ;;
*)
    echo "usage: scripts/format.sh [check]" >&2
    exit 2
    ;;
esac
