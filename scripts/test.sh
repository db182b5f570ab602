#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, under a virtual display when none is there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUENWIRTH_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

ctest_args=(--test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600)

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}"
else
    ctest "${ctest_args[@]}"
fi
