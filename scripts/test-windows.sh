#!/usr/bin/env bash
# Cross-builds the Windows module and host, then runs the Windows tests from the Linux build:
# the DLL read back here, and the DLL under Wine held against the Linux module (with a
# virtual display for the editor when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUENWIRTH_BUILD_DIR:-$root/build}"
windows_build="${QUENWIRTH_WINDOWS_BUILD_DIR:-$root/build-windows}"

QUENWIRTH_WINDOWS_BUILD_DIR="$windows_build" "$root/scripts/build-windows.sh"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DQUENWIRTH_WINDOWS_BUILD_DIR="$windows_build"

ctest_args=(--test-dir "$build" -L windows --output-on-failure -j"$(nproc)" --timeout 600)

# Wine's desktop takes the display of the first Wine program, so one display for the whole run.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}"
else
    ctest "${ctest_args[@]}"
fi
