#!/usr/bin/env bash
# Cross-builds Quenwirth.dll and quenwirth-host.exe for 64-bit Windows into build-windows/
# (or $QUENWIRTH_WINDOWS_BUILD_DIR). Static MinGW builds of libpng and libjpeg-turbo, made
# once from Debian's source packages, are kept in build-windows/deps and reused.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUENWIRTH_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${QUENWIRTH_JOBS:-$(nproc)}"
deps="$build/deps"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt-get source needs deb-src entries; add them to the machine's own Debian entries.
enable_source_entries() {
    apt-get source --print-uris -qq libpng1.6 >/dev/null 2>&1 && return 0
    local f
    for f in /etc/apt/sources.list.d/debian.sources; do
        [ -f "$f" ] && $sudo sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
    done
    f=/etc/apt/sources.list
    if [ -f "$f" ] && ! grep -q '^deb-src[[:space:]]' "$f"; then
        $sudo sed -i -E '/^deb[[:space:]]/{p;s/^deb([[:space:]])/deb-src\1/}' "$f"
    fi
    $sudo apt-get update -q
}

# Unpacks the newest version of a source package that the archive can still deliver.
fetch_source() {
    local package="$1" dest="$2" version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V); do
        rm -rf "$dest" && mkdir -p "$dest"
        if (cd "$dest" && apt-get source -q "$package=$version" >/dev/null 2>&1); then
            echo "$package $version" >> "$deps/SOURCES"
            find "$dest" -mindepth 1 -maxdepth 1 -type d | head -n 1
            return 0
        fi
    done
    echo "no source of $package could be fetched" >&2
    return 1
}

cross_cmake() {
    local source="$1" binary="$2"; shift 2
    cmake -S "$source" -B "$binary" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@" >/dev/null
    cmake --build "$binary" -j"$jobs" >/dev/null
    cmake --install "$binary" >/dev/null
}

build_dependencies() {
    local src="$build/deps-src" jpeg png
    rm -rf "$deps" "$src"
    mkdir -p "$deps" "$src"
    enable_source_entries

    jpeg="$(fetch_source libjpeg-turbo "$src/jpeg")"
    cross_cmake "$jpeg" "$src/jpeg-build" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # JUCE reads the library's internals too; Debian's libjpeg62-turbo-dev ships this header.
    cp "$jpeg/jpegint.h" "$deps/include/"

    png="$(fetch_source libpng1.6 "$src/png")"
    cross_cmake "$png" "$src/png-build" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a

    rm -rf "$src"
    touch "$deps/.complete"
}

"$root/scripts/setup-windows.sh"

[ -f "$deps/.complete" ] || build_dependencies

# The VST 2.4 declarations, in a folder of their own: /usr/include itself must not reach
# the cross compiler.
mkdir -p "$deps/include"
ln -sfn /usr/include/pluginterfaces "$deps/include/pluginterfaces"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DQUENWIRTH_WINDOWS_DEPS="$deps" -DQUENWIRTH_BUILD_TESTS=OFF -DQUENWIRTH_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$build" -j"$jobs"
