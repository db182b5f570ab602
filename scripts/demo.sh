#!/usr/bin/env bash
# Sets up, builds, and shows the module through our host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUENWIRTH_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$build/host/quenwirth-host" info "$build/Quenwirth_artefacts/Release/VST/Quenwirth.so"
