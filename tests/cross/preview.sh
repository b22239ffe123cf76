#!/usr/bin/env bash
# pixelate-preview built for Linux and for 32-bit Windows (run under Wine) draws the
# same frames, contact sheets and animations, byte for byte, for the same pictures and commands.
# Needs build/linux and build/windows-x86 built; run from anywhere. Where 32-bit
# programs run only under emulation, one sequence of commands stands for the rest.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
linux="$root/build/linux/bin/pixelate-preview"
windows="$root/build/windows-x86/bin/pixelate-preview.exe"
fixtures="$root/tools/preview/tests/fixtures"
work="$root/build/cross-preview"
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"

x86=$("$root/scripts/wine-run" --x86-mode)
case "$x86" in
    native | emulated) ;;
    *) echo "skipped: preview on windows-x86 (${x86#none: })"; exit 77 ;;
esac

# Runs one case in each build, in a folder of its own, writing frames and a sheet.
both() {
    local name="$1"
    shift
    if [ "$x86" = emulated ] && [ "$name" != odd-size ]; then
        echo "skipped: preview case $name on windows-x86 (emulated)"
        return
    fi
    local build
    for build in linux windows; do
        mkdir -p "$work/$build/$name"
        cp "$fixtures/picture.gif" "$fixtures/grey.jpg" "$work/$build/$name/"
    done
    (cd "$work/linux/$name" && "$linux" --quiet --frames frames "$@")
    (cd "$work/windows/$name" && "$root/scripts/wine-run" "$windows" --quiet --frames frames "$@")
}

both card --hold 1 'draw/16,1'
both odd-size --size 333x187 --hold 1 'draw/7,1' 'draw/5,9,10,20,200,150' 'draw/3,-1' 'draw/2,1,-40,-30,100,90'
both gif --picture picture.gif 'draw/1,5'
both jpeg --picture grey.jpg 'draw/3,1'
both fitted --picture picture.gif --size 40x30 --hold 0 'draw/3,1,5,5,30,20'
both full-cells --size 100x60 --cell-width full --hold 0 'draw/4,1' 'draw/2,1,10,10,49,39'

if diff -r "$work/linux" "$work/windows"; then
    echo "preview: Linux and Windows outputs are identical ($(find "$work/linux" -type f | wc -l) files)"
else
    echo "preview: Linux and Windows outputs differ" >&2
    exit 1
fi
