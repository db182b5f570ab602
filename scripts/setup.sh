#!/usr/bin/env bash
# Installs what building and testing Quenwirth needs on a fresh Debian machine.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    juce-modules-source   # JUCE 7.0.5 with its CMake config and juceaide
    fst-dev               # free declaration of the VST 2.4 interface
    libgtest-dev libbenchmark-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev
    xvfb xauth xdotool    # a display for the editor tests
    libxtst-dev           # our host clicks into editor windows through XTest
    fonts-dejavu-core     # the typeface the editor tests measure text in
    libpng-dev            # the editor tests read the host's screenshots
    zam-plugins           # a VST 2.4 plug-in no one here wrote, to check our host against
    python3
    librsvg2-bin          # rsvg-convert, to look at the logos while drawing them
)

"$(dirname "$0")/apt-install.sh" "${packages[@]}"
