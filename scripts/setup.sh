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
    libboost-dev libqrencode-dev chromium
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
# The browser tests need node and npm; a machine without them gets Debian's.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: every package is installed"
else
    echo "setup: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver, playwright-core, from the npm registry at the
# locked version; it drives the distribution's chromium, so no browser is
# downloaded.
browser_tests="$(dirname "$0")/../tests/serve/browser"
if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
   [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
    echo "setup: installing the browser tests' packages"
    (cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
