#!/usr/bin/env bash
# examples/window-host in a real window under Wine: Xvfb on display :71 and Wine's X11
# driver, in a Wine prefix of its own (build/window-host-prefix; the other tests keep
# the null driver). For each case the host reads the command's frames back from its
# window's DC, and each must equal pixelate-preview's frame for the same picture, size
# and command. The 32-bit build runs where 32-bit programs run natively; under
# emulation (a program start costs most of a minute) it is skipped. Needs build/linux
# and the windows-* builds; run from anywhere. Exit status 77: nothing could run here.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$root/build/linux/bin"
work="$root/build/cross-window-host"
display=:71
rm -rf "$work"
mkdir -p "$work"

if ! command -v Xvfb >/dev/null; then echo "skipped: window-host (no Xvfb here: scripts/setup examples)"; exit 77; fi
presets=(windows-x64)
x86=$("$root/scripts/wine-run" --x86-mode)
case "$x86" in
    native) presets+=(windows-x86) ;;
    emulated) echo "skipped: window-host on windows-x86 (32-bit programs run under emulation here)" ;;
    *) echo "skipped: window-host on windows-x86 (${x86#none: })" ;;
esac

# shellcheck source=tests/support/window_tests.sh
source "$root/tests/support/window_tests.sh"
start_xvfb "$display" "$work/xvfb.log"

# The prefix draws on the display with the X11 driver; its server goes when the test ends.
export WINEPREFIX="$root/build/window-host-prefix" DISPLAY="$display"
mkdir -p "$WINEPREFIX"
trap 'WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
"$root/scripts/wine-run" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1

status=0
# case NAME W H COMMAND: the picture at W x H, each build's frames against the preview's.
case_() {
    local name="$1" width="$2" height="$3" command="$4" preset dir
    dir="$work/$name"
    mkdir -p "$dir/preview"
    "$bin/frame_files" picture "$dir/picture.bmp" "$width" "$height"
    (cd "$dir" && "$bin/pixelate-preview" --quiet --picture picture.bmp --hold 0 --animation none --sheet none \
        --frames preview "$command")
    for preset in "${presets[@]}"; do
        mkdir -p "$dir/$preset"
        # The program runs in its folder; Wine sees the work folder through its Z: drive.
        if ! (cd "$dir" && timeout 300 "$root/scripts/wine-run" "$root/build/$preset/bin/window-host.exe" \
            --picture picture.bmp --rate 100 --capture "$preset" "$command" >"$preset.log" 2>&1); then
            echo "$name on $preset: window-host failed: $(tr -d '\r' <"$dir/$preset.log")"
            status=1
            continue
        fi
        compare_frames "$name on $preset" "$command" "$dir/$preset" "$dir/preview" "$bin/frame_files" || status=1
    done
}

# Windows gives a window with a caption a minimum width (108 pixels of client area
# under Wine): every picture here is wider.
case_ whole 128 96 'draw/8,1'
case_ odd-size 131 67 'draw/7,2'
case_ region 160 90 'draw/12,1,10,5,79,64'
case_ growing 128 48 'draw/1,6'
exit $status
