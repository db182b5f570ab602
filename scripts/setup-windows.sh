#!/usr/bin/env bash
# Installs what cross-building Quenwirth for Windows and running it under Wine needs.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev    # zlib; libpng and libjpeg are built from Debian's sources
    dpkg-dev              # unpacks those source packages
    wine wine64           # runs the Windows host and module
    xvfb xauth python3
)

"$(dirname "$0")/apt-install.sh" "${packages[@]}"
