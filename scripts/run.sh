#!/usr/bin/env bash
# Installs what the program needs, builds it (the brenvo target and what it links: no tests,
# benchmarks or fuzz targets) and starts it. BRENVO_URL overrides the application address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh" --program
BRENVO_BUILD_TESTS=OFF BRENVO_BUILD_TARGETS=brenvo "$root/scripts/build.sh"
if [ ! -x "$build/brenvo" ]; then
  echo "run: $build/brenvo was not built; see the build output above" >&2
  exit 1
fi
# Chromium's sandbox cannot run as root; the web view then runs without it.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$build/brenvo" "$@"
