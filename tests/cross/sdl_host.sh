#!/usr/bin/env bash
# examples/sdl-host in a real SDL2 window on an X display (Xvfb on :72): for each case
# it reads the command's frames back from the window's renderer, and each must equal
# pixelate-preview's frame for the same picture, size and command. Exit status 77
# when the Linux build has no sdl-host (no SDL2: scripts/setup examples) or no Xvfb.
# Needs build/linux built; run from anywhere.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$root/build/linux/bin"
work="$root/build/cross-sdl-host"
display=:72
rm -rf "$work"
mkdir -p "$work"

if [ ! -x "$bin/sdl-host" ]; then echo "skipped: sdl-host (not built: no SDL2 here)"; exit 77; fi
if ! command -v Xvfb >/dev/null; then echo "skipped: sdl-host (no Xvfb here)"; exit 77; fi
# shellcheck source=tests/support/window_tests.sh
source "$root/tests/support/window_tests.sh"
start_xvfb "$display" "$work/xvfb.log"

# case NAME W H COMMAND [HOST OPTIONS...]: the picture at W x H, the host's frames
# against the preview's.
status=0
case_() {
    local name="$1" width="$2" height="$3" command="$4"
    shift 4
    local dir="$work/$name"
    mkdir -p "$dir/host" "$dir/preview"
    "$bin/frame_files" picture "$dir/picture.bmp" "$width" "$height"
    (cd "$dir" && "$bin/pixelate-preview" --quiet --picture picture.bmp --hold 0 --animation none --sheet none \
        --frames preview "$command")
    if ! DISPLAY="$display" timeout 120 "$bin/sdl-host" --picture "$dir/picture.bmp" --rate 100 --capture "$dir/host" \
        "$@" "$command" >"$dir/host.log" 2>&1; then
        echo "$name: sdl-host failed: $(cat "$dir/host.log")"
        status=1
        return
    fi
    compare_frames "$name" "$command" "$dir/host" "$dir/preview" "$bin/frame_files" || status=1
}

# The cases of window_host.sh.
case_ whole 128 96 'draw/8,1'
case_ odd-size 131 67 'draw/7,2'
case_ region 160 90 'draw/12,1,10,5,79,64'
case_ growing 128 48 'draw/1,6'
exit $status
