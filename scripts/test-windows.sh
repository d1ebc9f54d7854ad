#!/usr/bin/env bash
# Cross-builds the Windows layer (src/platform/windows with the Qt-free modules that run on it;
# tests/windows/cross) and its tests with mingw-w64, then runs the tests under wine. ICU, Brotli
# and libpng come from scripts/build-windows-deps.sh (built once per machine, then cached); the
# embedded page is compressed by the main build's tools/brenvo_brotli_embed. Wine runs with a
# fresh prefix in a temporary folder (HOME redirected there first), made while the tests build,
# with one wineserver for the run, stopped by its prefix at the end. The programs through which
# wine hands URLs and mail links to the host are replaced by a stand-in that only records, so
# that nothing leaves the test; a stand-in that was called fails the run. A program that crashes
# ends at once with wine's one line on the fault (no debugger), and the run fails with its log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
host_build="${BRENVO_BUILD_DIR:-$root/build}"
build="${BRENVO_WINDOWS_BUILD_DIR:-$host_build/windows}"
brotli_embed="${BRENVO_BROTLI_EMBED:-$host_build/tools/brenvo_brotli_embed}"
jobs="${BRENVO_JOBS:-2}"

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-nm wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "test-windows: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

[ -x "$brotli_embed" ] ||
  { echo "test-windows: $brotli_embed is missing: build the project first (scripts/build.sh)" >&2; exit 1; }
deps="$("$root/scripts/build-windows-deps.sh")"
# The compiler cache stays in the user's own cache folder, not in the home made for wine below.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/brenvo-wine.XXXXXX")"
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
mkdir -p "$HOME" "$WINEPREFIX"
export WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko prompts: nothing here uses them, and they cannot be fetched. No debugger: on
# an unhandled exception wine prints the fault and its address, then starts winedbg, which holds
# the crashed program (under ctest, until the timeout). With winedbg disabled, starting it fails
# and the program ends at once with the exception's code. Set here rather than in the prefix, it
# holds for every program of the run from its first instruction, whatever state the crash left
# the program in.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY

stand_in="$scratch/stand-in"
opened="$scratch/opened.log"
mkdir -p "$stand_in"
for program in xdg-open xdg-email gio gvfs-open kde-open kde-open5 gnome-open exo-open \
  sensible-browser x-www-browser www-browser firefox chromium chromium-browser google-chrome \
  konqueror mozilla netscape opera thunderbird evolution; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$program" "$opened" > "$stand_in/$program"
  chmod +x "$stand_in/$program"
done
export PATH="$stand_in:$PATH"

stop_wine() {
  # A prefix still being made would start its server after this one is stopped.
  [ -z "${wine_prefix:-}" ] || wait "$wine_prefix" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop_wine EXIT
trap 'exit 143' TERM INT

# Wine's own programs get no part of this script's output: ctest waits for every holder of it.
# The tests make windows and icons without a display: wine's null graphics driver draws them.
# The desktop takes the driver when it starts, so the first server is stopped and the one kept
# for the run starts after the setting.
make_wine_prefix() {
  wineboot -i </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wineserver -k
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
}
make_wine_prefix &
wine_prefix=$!

generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  command -v ninja >/dev/null && generator=(-G Ninja)
fi
# The compiler cache keys on paths below the checkout as relative ones, so a fresh clone of the
# same sources finds what an earlier run compiled.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi
cmake -S "$root/tests/windows/cross" -B "$build" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DBRENVO_WINDOWS_DEPS="$deps" -DBRENVO_BROTLI_EMBED="$brotli_embed" >/dev/null
cmake --build "$build" -j "$jobs"

# The emulated thread-local storage of these programs is freed when a thread ends, before the
# destructors of the thread-local objects in it run: such a destructor works on freed memory
# (src/web/idna.cpp). Every one registers through __cxa_thread_atexit, so no program may hold it.
status=0
for program in windows_platform_test windows_unit_test; do
  if x86_64-w64-mingw32-nm "$build/$program.exe" | grep -qw __cxa_thread_atexit; then
    echo "test-windows: $program has a thread-local object with a destructor, unsafe in this build:" >&2
    find "$build" -name '*.obj' -not -path '*/googletest/*' -exec x86_64-w64-mingw32-nm -A {} + 2>/dev/null |
      grep -w 'U __cxa_thread_atexit' | sed 's/^/  /' >&2 || true
    status=1
  fi
done

wait "$wine_prefix"

# The test programs run side by side, the larger in two shards, each to a log of its own shown
# when it has ended. Beside them the tests that parse URLs on several threads run over and over,
# since a fault there may show only in a few runs of many.
runs=("windows_platform_test 0 1" "windows_unit_test 0 2" "windows_unit_test 1 2" "windows_unit_test threads")
threaded=(--gtest_filter='ParseUrl.*Thread*' --gtest_repeat="${BRENVO_WINDOWS_THREAD_REPEATS:-10}")
pids=()
for run in "${runs[@]}"; do
  read -r program shard shards <<<"$run"
  if [ "$shard" = threads ]; then
    timeout 600 wine "$build/$program.exe" --gtest_color=no "${threaded[@]}" \
      </dev/null >"$scratch/$program-$shard.log" 2>&1 &
  else
    GTEST_SHARD_INDEX="$shard" GTEST_TOTAL_SHARDS="$shards" \
      timeout 600 wine "$build/$program.exe" --gtest_color=no </dev/null >"$scratch/$program-$shard.log" 2>&1 &
  fi
  pids+=($!)
done
for i in "${!runs[@]}"; do
  ended=0
  wait "${pids[$i]}" || ended=$?
  read -r program shard shards <<<"${runs[$i]}"
  if [ "$shard" = threads ]; then
    name="$program (the threaded URL tests, ${threaded[1]#*=} times)"
  else
    name="$program (shard $((shard + 1)) of $shards)"
  fi
  echo "== $name"
  cat "$scratch/${program}-$shard.log"
  if [ "$ended" -ne 0 ]; then
    # A crash ends with the low byte of the exception's code (5 for an access violation).
    if [ "$ended" -eq 124 ]; then
      echo "test-windows: $name did not end within 600 s" >&2
    else
      echo "test-windows: $name ended with status $ended" >&2
    fi
    status=1
  fi
done
if [ -s "$opened" ]; then
  echo "test-windows: a test reached the host's opener:" >&2
  cat "$opened" >&2
  status=1
fi
exit "$status"
