#!/usr/bin/env bash
# Sets up, builds, and renders the built-in drum demo through the plug-in with audible settings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUENWIRTH_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

"$build/host/quenwirth-host" render "$build/Quenwirth_artefacts/Release/VST/Quenwirth.so" \
    -o "$build/demo-quenwirth.wav" \
    --set Attack=0.8 --set Sustain=-0.6 --set Speed=0.2 --set Gain=-2
