#!/usr/bin/env bash
# CI beyond the README's test command: the state fuzzer for a minute, the test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the thread stress tests under
# ThreadSanitizer, each in a build directory of its own. Prints how long each step took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh"

timings=()

timed() {
    local name="$1" start=$SECONDS
    shift
    "$@"
    timings+=("$name $((SECONDS - start)) s")
    echo "ci-extra: $name took $((SECONDS - start)) s"
}

timed "fuzz" "$root/scripts/fuzz.sh"
timed "asan+ubsan" env QUENWIRTH_SANITIZERS=asan "$root/scripts/sanitize.sh"
timed "tsan" env QUENWIRTH_SANITIZERS=tsan "$root/scripts/sanitize.sh"

printf 'ci-extra: %s\n' "${timings[@]}"
