#!/usr/bin/env bash
# overlapping_runs.sh PROGRAM FOLDER: two runs that write the same outputs at the same
# time are not kept apart, but each output is put in place whole. After the two, the
# sheet and the animation each equal one run's own, every frame file there equals that
# frame of one of the runs, and no temporary is left; both runs succeed.
set -euo pipefail
program="$1"
folder="$2"
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
# Two walks of the same length with different blocks, so their files differ and either may end last.
first=(--quiet --size 160x120 --max-frames 9999 'draw/40,1')
second=(--quiet --size 160x120 --max-frames 9999 'draw/1,40')
"$program" "${first[@]}" --frames first --sheet first.png --animation first.webp
"$program" "${second[@]}" --frames second --sheet second.png --animation second.webp
for try in 1 2 3 4 5; do
    rm -rf out sheet.png anim.webp
    "$program" "${first[@]}" --frames out --sheet sheet.png --animation anim.webp &
    one=$!
    "$program" "${second[@]}" --frames out --sheet sheet.png --animation anim.webp &
    two=$!
    wait "$one" || { echo "try $try: the first run failed" >&2; exit 1; }
    wait "$two" || { echo "try $try: the second run failed" >&2; exit 1; }
    for output in sheet.png anim.webp; do
        cmp -s "$output" "first.${output#*.}" || cmp -s "$output" "second.${output#*.}" ||
            { echo "try $try: $output is neither run's own" >&2; exit 1; }
    done
    from_second=0
    for frame in out/*; do
        name="${frame#out/}"
        if cmp -s "$frame" "first/$name"; then continue; fi
        if cmp -s "$frame" "second/$name"; then from_second=$((from_second + 1)); continue; fi
        echo "try $try: $frame is neither run's frame of that number" >&2
        exit 1
    done
    left="$(find . -mindepth 1 -name '.*' | sort)"
    [ -z "$left" ] || { echo "try $try: left behind: $left" >&2; exit 1; }
    echo "try $try: every output whole and from one run; $from_second frames from the second run"
done
