#!/usr/bin/env bash
# Installs every Debian package Brenvo needs to build, run and test; with --program, only what
# building and running the program needs (scripts/run.sh).
# Idempotent: apt runs only when something is missing. Works as root or through sudo.
set -euo pipefail

program_packages=(
  # build
  cmake ninja-build g++ pkg-config
  # libraries
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev
  nlohmann-json3-dev libicu-dev libbrotli-dev libpng-dev libglib2.0-dev
  # a display of its own for a machine without one (xvfb-run)
  xvfb xauth
)

test_packages=(
  clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libcurl4-openssl-dev
  chromium nodejs openssl
  # window checks of the end-to-end tests (xwininfo, xprop; pointer presses)
  x11-utils xdotool
  # a desktop whose panel holds a system tray, for the tray tests
  fluxbox
  # a system tray for the tests of hiding to the tray
  trayer
  # a small window manager for the window tests that need one (minimize, maximize, resize moves)
  openbox
  # a private session bus for the notification tests
  dbus-daemon
  # the Debian package (dpkg-shlibdeps), the validators of its desktop entry and metainfo, and
  # Debian's package checker
  dpkg-dev desktop-file-utils appstream lintian
  # the Windows layer: cross-built with mingw-w64 (GoogleTest from its source), tested under wine;
  # ICU, Brotli and libpng cross-built from Debian's sources (scripts/build-windows-deps.sh: apt's
  # source download, unpacked by dpkg-source of dpkg-dev above) with mingw-w64's zlib and ICU's
  # build tools
  g++-mingw-w64-x86-64-posix googletest wine wine64 libz-mingw-w64-dev icu-devtools
  # the Windows layer's compiler cache, so that a later run on the same machine (a fresh clone
  # included) recompiles only what changed
  ccache
  # the fuzz targets: clang with libFuzzer and the sanitizers' run-time libraries
  clang libclang-rt-14-dev
)

packages=("${program_packages[@]}")
case "${1:-}" in
  --program) ;;
  "") packages+=("${test_packages[@]}") ;;
  *)
    echo "install-deps: unknown option $1 (only --program)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm may come from outside Debian (as on some images); install Debian's only when there is none.
if [ "${1:-}" != "--program" ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
