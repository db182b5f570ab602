#!/usr/bin/env bash
# Builds and runs the test suite under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan/), then the thread stress tests under ThreadSanitizer (build-tsan/), each
# build of its own with gcc. A report fails; reports from inside the framework or the
# system's libraries are listed, each with its reason, in scripts/sanitizers/*.supp.
#   QUENWIRTH_SANITIZERS  which to run: "asan tsan" (both, the default), "asan" or "tsan"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QUENWIRTH_JOBS:-$(nproc)}"
which="${QUENWIRTH_SANITIZERS:-asan tsan}"
supp="$root/scripts/sanitizers"

# Debug information for reports, light optimisation, no link-time optimisation. With the
# sanitizers' instrumentation gcc warns of uninitialised values where there are none.
configure() {
    local build="$1" flags="$2 -Wno-error=maybe-uninitialized" programFlags="${3:-}"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENWIRTH_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags $programFlags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags"
}

# The framework opens the X11 libraries itself and closes them at shutdown, before the leak
# check, which would then find what they still hold unreachable; programs that link them keep
# them loaded.
keepX11Loaded="-Wl,--no-as-needed -lX11 -lXext -lXcursor -lXinerama -lXrender -lXrandr -Wl,--as-needed"

# The editor tests need a display.
with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"

if [[ " $which " == *" asan "* ]]; then
    build="$root/build-asan"
    # Test discovery runs the test programs while building, so the options apply from here on.
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"

    configure "$build" "-fsanitize=address,undefined -fno-omit-frame-pointer" "$keepX11Loaded"
    cmake --build "$build" -j"$jobs"
    with_display ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900 -E '^ThirdPartyEditor\.'

    # A third-party plug-in's editor leaks inside its own module, which our host has unloaded by
    # the time the leak check runs, so nothing there can be named in a suppression: those tests
    # run with every check but the leak check.
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
        with_display ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900 -R '^ThirdPartyEditor\.'
fi

if [[ " $which " == *" tsan "* ]]; then
    build="$root/build-tsan"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

    configure "$build" "-fsanitize=thread"

    # Only what holds the stress tests.
    targets=(QuenwirthUnitTests)
    if cmake --build "$build" --target help | grep QuenwirthHostTests > /dev/null; then
        targets+=(QuenwirthHostTests)
    fi
    cmake --build "$build" -j"$jobs" --target "${targets[@]}"
    with_display ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900 -R 'ThreadStress'
fi
