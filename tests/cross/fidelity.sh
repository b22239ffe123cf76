#!/usr/bin/env bash
# The Linux build over the stand-in against the Windows builds over GDI under Wine:
# the same scenarios through the plug-in's entry points must give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fidelity
rm -rf "$out"
for preset in linux windows-x86 windows-x64; do mkdir -p "$out/$preset"; done
build/linux/bin/fidelity_frames "$out/linux"
scripts/wine-run build/windows-x86/bin/fidelity_frames.exe "$out/windows-x86"
scripts/wine-run build/windows-x64/bin/fidelity_frames.exe "$out/windows-x64"
status=0
for preset in windows-x86 windows-x64; do
    if diff -r -q "$out/linux" "$out/$preset"; then
        echo "fidelity: linux frames equal $preset frames ($(ls "$out/linux" | wc -l) scenarios)"
    else
        status=1
    fi
done
exit $status
