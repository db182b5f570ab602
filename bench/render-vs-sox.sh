#!/bin/sh
# Whole-process CPU time (user + system) and peak memory of `quenwirth-host render` at its
# defaults on 2- and 10-minute stereo 44.1 kHz 32-bit float files, each run paired with sox
# copying the same file; medians of RUNS (default 5). Measured by hand, not by the tests.
# Needs sox and GNU time (apt-get install sox time). Usage: bench/render-vs-sox.sh [BUILD_DIR [HOST]]
set -eu

build=${1:-build}
host=${2:-$build/host/quenwirth-host}
module=$build/Quenwirth_artefacts/Release/VST/Quenwirth.so
runs=${RUNS:-5}

for tool in sox /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "needs $tool (apt-get install sox time)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo's drums, untouched, repeated: hits all through the file, as in real material.
"$host" render "$module" -o "$work/demo.wav" --bypass > /dev/null
sox "$work/demo.wav" -e floating-point -b 32 "$work/2min.wav" repeat 29 2> /dev/null
sox "$work/demo.wav" -e floating-point -b 32 "$work/10min.wav" repeat 149 2> /dev/null

median()
{
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Prints "CPU-seconds peak-KB" for one run of the command.
measure()
{
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" > /dev/null 2>&1
    awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"
}

printf '%-6s %-8s %8s %10s\n' file program "CPU s" "peak MB"

for length in 2min 10min; do
    : > "$work/host.txt"
    : > "$work/sox.txt"

    for _ in $(seq "$runs"); do
        measure "$host" render "$module" "$work/$length.wav" -o "$work/out.wav" >> "$work/host.txt"
        measure sox "$work/$length.wav" "$work/sox.wav" >> "$work/sox.txt"
    done

    for program in host sox; do
        cpu=$(cut -d' ' -f1 "$work/$program.txt" | median)
        peak=$(cut -d' ' -f2 "$work/$program.txt" | median)
        printf '%-6s %-8s %8s %10s\n' "$length" "$program" "$cpu" "$(awk -v kb="$peak" 'BEGIN { printf "%.1f", kb / 1024 }')"
    done
done
