#!/usr/bin/env bash
# The Linux build over the stand-in against the Windows builds over GDI under Wine,
# byte for byte: a sweep of StretchBlt and BitBlt copies, and the plug-in's frames for
# a table of scenarios through its entry points. The 32-bit build is compared where
# 32-bit programs run natively; under emulation or where they cannot run, it says so.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fidelity
rm -rf "$out"
windows=(windows-x64)
x86=$(scripts/wine-run --x86-mode)
if [ "$x86" = native ]; then
    windows+=(windows-x86)
else
    echo "skipped: fidelity of windows-x86 (32-bit programs run ${x86/emulated/under emulation} here)"
fi
for preset in linux "${windows[@]}"; do mkdir -p "$out/$preset/frames"; done

build/linux/bin/stretch_sweep >"$out/linux/sweep.txt"
build/linux/bin/fidelity_frames "$out/linux/frames"
for preset in "${windows[@]}"; do
    scripts/wine-run "build/$preset/bin/stretch_sweep.exe" | tr -d '\r' >"$out/$preset/sweep.txt"
    scripts/wine-run "build/$preset/bin/fidelity_frames.exe" "$out/$preset/frames"
done

status=0
for preset in "${windows[@]}"; do
    if diff -q "$out/linux/sweep.txt" "$out/$preset/sweep.txt" >/dev/null &&
        diff -r -q "$out/linux/frames" "$out/$preset/frames"; then
        echo "fidelity: linux equals $preset: $(tail -n 1 "$out/linux/sweep.txt"), $(ls "$out/linux/frames" | wc -l) frame scenarios"
    else
        diff "$out/linux/sweep.txt" "$out/$preset/sweep.txt" | head -n 10 || true
        echo "fidelity: linux differs from $preset"
        status=1
    fi
done
exit $status
