#!/usr/bin/env bash
# examples/minimal-host and pixelate-preview show the same frames for the same
# command: as many, with first blocks of the same widths, on the same picture. Of the
# preview it uses only --picture, --hold 0 and the frame files --frames writes.
# Usage: example_matches_preview.sh MINIMAL_HOST PIXELATE_PREVIEW FRAME_WIDTHS WORK_DIR
set -euo pipefail
example="$1" preview="$2" widths="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
"$widths" picture "$work/picture.png"
status=0
for command in 'draw/16,1' 'draw/8,1' 'draw/4,1' 'draw/2,1' 'draw/1' 'draw/5,9' 'draw/12,6'; do
    frames="$work/frames-${command//[\/,]/-}"
    # The example's exit status says whether the picture came back at the end; only its frames matter here.
    ours=$("$example" "$command" | sed -n 's/^frame [0-9]*: first block \([0-9]*\) pixels wide$/\1/p' | tr '\n' ' ') || true
    (cd "$work" && "$preview" --picture picture.png --hold 0 --animation none --sheet none --frames "$frames" \
        "$command" >/dev/null)
    theirs=$("$widths" widths "$frames"/*.png | tr '\n' ' ')
    if [ "$ours" = "$theirs" ]; then
        echo "$command: $(wc -w <<<"$ours") frames, first blocks $ours"
    else
        echo "$command: minimal-host shows first blocks '$ours', pixelate-preview '$theirs'"
        status=1
    fi
done
exit $status
