#!/usr/bin/env bash
# pixelate-preview on the runs a game's content author makes, side by side with an
# earlier version: peak resident memory (/usr/bin/time), wall time and whether the
# run completes, with default outputs unless the run says otherwise.
#   bench/preview_runs.sh [PREVIEW]      PREVIEW: default build/bench-preview/bin/pixelate-preview
# PIXELATE_PREVIEW_BASELINE (a git revision, default the one below) is built into
# build/preview-baseline and measured in the same run; set it empty to skip it.
# Prints a Markdown section on standard output; scripts/bench adds it to docs/performance.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup build preview bench

baseline_rev="${PIXELATE_PREVIEW_BASELINE-d0279b2}"
# Builds the preview in source-folder into build-folder; prints the program's path
# (beside the plug-in, wherever the build puts that).
build_preview() {  # source-folder build-folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIXELATE_BUILD_TESTS=OFF >/dev/null
    cmake --build "$2" --target pixelate-preview >&2
    find "$2" -name pixelate-preview -type f -perm -u+x | head -n 1
}
current="${1:-}"
[ -n "$current" ] || current="$(build_preview . build/bench-preview)"

programs=("$current")
names=("now")
if [ -n "$baseline_rev" ]; then
    rm -rf build/preview-baseline/source && mkdir -p build/preview-baseline/source
    git archive "$baseline_rev" | tar -x -C build/preview-baseline/source
    programs=("$(build_preview build/preview-baseline/source build/preview-baseline/build)" "$current")
    names=("before ($baseline_rev)" "now")
fi

runs=(
    "--size 1920x1080 draw/64,1"
    "--size 1920x1080 draw/200,1"
    "--size 4000x3000 draw/32,1"
    "--size 4096x4096 draw/16,1"
    "--size 640x480 draw/640,1"
    "--size 4000x3000 --animation none draw/20,1"
)

work="$PWD/build/preview-runs"
# One run: "peak MB | seconds | result" for the program in $1 with the arguments in $2.
measure() {
    local program
    program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    rm -rf "$work" && mkdir -p "$work"
    local status=0
    # shellcheck disable=SC2086
    (cd "$work" && /usr/bin/time -v "$program" --quiet --max-frames 9999 $2 >/dev/null 2>time.log) || status=$?
    local kb seconds cpu result
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.log")
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.log" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.1f", s }')
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.1f", s }' "$work/time.log")
    if [ "$status" -eq 0 ]; then
        result="completes"
        local file size
        for file in "$work"/preview-sheet.png "$work"/preview.webp; do
            [ -f "$file" ] || continue
            size=$(du -m "$file" | cut -f1)
            result="$result, $(basename "$file") ${size} MB"
        done
    else
        result="fails: $(grep -m1 '^pixelate-preview:' "$work/time.log" | sed 's/^pixelate-preview: //' | cut -c1-70)"
    fi
    echo "$seconds $cpu" >"$work.seconds"
    echo "$((kb / 1024)) MB | $seconds s ($cpu s CPU) | $result"
}

echo "## pixelate-preview: whole runs"
echo
echo "The runs a content author makes at a game's sizes, each with default outputs (animation and"
echo "sheet) unless it says otherwise, on the test card at that size: peak resident memory, wall"
echo "time and CPU time (user and system) from \`/usr/bin/time\`, one run each, Release builds side"
echo "by side in the same run. The animation is encoded on a second thread, so on a busy machine"
echo "wall time gains less than CPU time."
echo
header="| run |"
rule="|---|"
for name in "${names[@]}"; do
    header="$header $name: peak | time | result |"
    rule="$rule---|---|---|"
done
echo "$header"
echo "$rule"
ratio=""
for run in "${runs[@]}"; do
    line="| \`$run\` |"
    times=()
    for program in "${programs[@]}"; do
        echo "preview_runs: $run ($program)" >&2
        line="$line $(measure "$program" "$run") |"
        times+=("$(cat "$work.seconds")")
    done
    echo "$line"
    if [ "${#times[@]}" -eq 2 ] && [ -z "$ratio" ]; then
        ratio=$(echo "${times[0]} ${times[1]}" |
            awk '{ if ($3 > 0 && $4 > 0) printf "%.1f times as fast as before in wall time, %.1f in CPU time", $1 / $3, $2 / $4 }')
        ratio_run="$run"
    fi
done
rm -rf "$work" "$work.seconds"
if [ -n "$ratio" ]; then
    echo
    echo "\`$ratio_run\` runs $ratio."
fi
