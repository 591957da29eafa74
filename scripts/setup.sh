#!/usr/bin/env bash
# Installs every system package the build and the tests need. Idempotent:
# packages already present are left alone. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ python3 procps make pkg-config
    googletest libgtest-dev libbenchmark-dev
    libpixman-1-dev libpng-dev
    gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    wine wine32:i386
    libcairo2-dev libimagequant-dev fonts-dejavu-core
    libwebp-dev
    clang libclang-rt-dev llvm clang-format
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: every package is installed"
    exit 0
fi

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
