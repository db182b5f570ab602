#!/usr/bin/env bash
# Builds the state fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs it for a bounded time, starting from the seed chunks in
# tests/fuzz/corpus, with inputs of up to 64 KB from the start. A crash, leak, sanitizer report
# or broken invariant fails.
#   QUENWIRTH_FUZZ_SECONDS   how long to fuzz (60)
#   QUENWIRTH_FUZZ_BUILD_DIR where to build (build-fuzz)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUENWIRTH_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${QUENWIRTH_FUZZ_SECONDS:-60}"
jobs="${QUENWIRTH_JOBS:-$(nproc)}"

instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
link="-fsanitize=address,undefined"

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DQUENWIRTH_FUZZ=ON -DQUENWIRTH_BUILD_TESTS=OFF -DQUENWIRTH_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link"
cmake --build "$build" -j"$jobs" --target QuenwirthStateFuzzer

# New inputs go to a scratch corpus; the seeds in the repository stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/sanitizers/ubsan.supp"

"$build/tests/fuzz/QuenwirthStateFuzzer" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 -len_control=0 \
    -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$build/corpus" "$root/tests/fuzz/corpus"
