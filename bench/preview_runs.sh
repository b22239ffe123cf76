#!/usr/bin/env bash
# pixelate-preview on the runs a game's content author makes, side by side with an
# earlier version: peak resident memory (/usr/bin/time), wall time and whether the
# run completes, with default outputs unless the run says otherwise; each run
# PIXELATE_PREVIEW_RUNS times (default 3), the medians shown.
#   bench/preview_runs.sh [PREVIEW]      PREVIEW: default build/bench-preview/bin/pixelate-preview
# PIXELATE_PREVIEW_BASELINE (a git revision, default the one below) is built into
# build/preview-baseline and measured in the same run; set it empty to skip it.
# Prints a Markdown section on standard output; scripts/bench adds it to docs/performance.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup build preview bench

baseline_rev="${PIXELATE_PREVIEW_BASELINE-786e00e}"
repetitions="${PIXELATE_PREVIEW_RUNS:-3}"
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
    rm -rf build/preview-baseline/source
    mkdir -p build/preview-baseline/source
    git archive "$baseline_rev" | tar -x -C build/preview-baseline/source
    programs=("$(build_preview build/preview-baseline/source build/preview-baseline/build)" "$current")
    names=("before ($baseline_rev)" "now")
fi

# Photo-like pictures (a flat card flatters a lossless encoder), made once.
pictures="$PWD/build/preview-pictures"
mkdir -p "$pictures"
for size in 1920x1080 4096x4096; do
    [ -f "$pictures/detailed-$size.png" ] ||
        python3 bench/detailed_picture.py "${size%x*}" "${size#*x}" "$pictures/detailed-$size.png"
done

# The default run beside the same run with --animation none: their ratio is the
# animation's cost.
runs=(
    "--picture detailed-1920x1080.png draw/200,1"
    "--picture detailed-1920x1080.png --animation none draw/200,1"
    "--picture detailed-4096x4096.png draw/16,1"
    "--picture detailed-4096x4096.png --animation none draw/16,1"
    "--size 1920x1080 draw/64,1"
    "--size 1920x1080 draw/200,1"
    "--size 4000x3000 draw/32,1"
    "--size 4096x4096 draw/16,1"
    "--size 4096x4096 --animation none draw/16,1"
    "--size 640x480 draw/640,1"
    "--size 4000x3000 --animation none draw/20,1"
)

work="$PWD/build/preview-runs"
# The middle of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# One run, repeated: "peak MB | seconds | result" for the program in $1 with the
# arguments in $2, medians of the repetitions; the wall and CPU seconds also go to $work.seconds.
measure() {
    local program
    program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    local status kbs="" walls="" cpus=""
    for _ in $(seq 1 "$repetitions"); do
        rm -rf "$work"
        mkdir -p "$work"
        ln -s "$pictures"/*.png "$work/"
        status=0
        # shellcheck disable=SC2086
        (cd "$work" && /usr/bin/time -v "$program" --quiet --max-frames 9999 $2 >/dev/null 2>time.log) || status=$?
        kbs="$kbs $(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.log")"
        walls="$walls $(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.log" |
            awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }')"
        cpus="$cpus $(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$work/time.log")"
    done
    local kb seconds cpu result
    kb=$(echo "$kbs" | tr ' ' '\n' | grep . | median)
    seconds=$(echo "$walls" | tr ' ' '\n' | grep . | median)
    cpu=$(echo "$cpus" | tr ' ' '\n' | grep . | median)
    if [ "$status" -eq 0 ]; then
        result="completes"
        local file size
        for file in "$work"/preview-sheet.png "$work"/preview.webp; do
            [ -f "$file" ] || continue
            size=$(du -m --apparent-size "$file" | cut -f1)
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
echo "sheet) unless it says otherwise, on a photo-like picture (\`bench/detailed_picture.py\`) or the"
echo "test card at that size: peak resident memory, wall time and CPU time (user and system) from"
echo "\`/usr/bin/time\`, the median of $repetitions runs each, Release builds side by side in the same"
echo "run, on $(nproc) cores. The animation is encoded on every core while the next frame is drawn,"
echo "so on a busy machine wall time gains less than CPU time."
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
declare -A seconds_of  # "run|program number" -> "wall cpu"
for run in "${runs[@]}"; do
    line="| \`$run\` |"
    times=()
    for p in "${!programs[@]}"; do
        echo "preview_runs: $run (${programs[$p]})" >&2
        line="$line $(measure "${programs[$p]}" "$run") |"
        times+=("$(cat "$work.seconds")")
        seconds_of["$run|$p"]="$(cat "$work.seconds")"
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
# The animation's cost: each default run against the same run with --animation none.
echo
for run in "--picture detailed-1920x1080.png draw/200,1" "--picture detailed-4096x4096.png draw/16,1"; do
    none="${run% *} --animation none ${run##* }"
    for p in "${!programs[@]}"; do
        echo "${seconds_of["$run|$p"]} ${seconds_of["$none|$p"]}" | awk -v run="$run" -v name="${names[$p]}" '{
            if ($3 > 0 && $4 > 0) printf "- %s, `%s`: the default run takes %.1f times as long as with `--animation none` in wall time, %.1f in CPU time.\n", name, run, $1 / $3, $2 / $4 }'
    done
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
