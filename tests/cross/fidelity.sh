#!/usr/bin/env bash
# The Linux build over the stand-in against the Windows builds over GDI under Wine,
# byte for byte: a sweep of StretchBlt and BitBlt copies, and the plug-in's frames for
# a table of scenarios through its entry points, on each road of its scaler the CPU runs. The 32-bit build is compared where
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

status=0
build/linux/bin/stretch_sweep >"$out/linux/sweep.txt"
build/linux/bin/fidelity_frames "$out/linux/frames"
for preset in "${windows[@]}"; do
    scripts/wine-run "build/$preset/bin/stretch_sweep.exe" | tr -d '\r' >"$out/$preset/sweep.txt"
    scripts/wine-run "build/$preset/bin/fidelity_frames.exe" "$out/$preset/frames"
    # The frames again on each road of the DLL's scaler, capped by PIXELATE_SCALER_ROAD; the
    # plug-in's own line says which road ran and which roads the CPU runs.
    case "$preset" in
        windows-x86) roads=(baseline sse2) ;;
        *) roads=(baseline avx2 avx512) ;;
    esac
    for road in "${roads[@]}"; do
        frames="$out/$preset/frames-$road"
        mkdir -p "$frames"
        PIXELATE_SCALER_ROAD=$road PIXELATE_VERBOSE=1 scripts/wine-run "build/$preset/bin/fidelity_frames.exe" \
            "$frames" 2>"$frames.log"
        line=$(grep -a -m 1 -o 'pixelate: scaler road [a-z0-9]* (roads this CPU runs:[a-z0-9 ]*)' "$frames.log" || true)
        runs="${line#*runs:}"
        if [ -z "$line" ]; then
            echo "fidelity: $preset named no road with PIXELATE_SCALER_ROAD=$road"
            status=1
        elif [[ "${runs%)} " != *" $road "* ]]; then
            echo "skipped: fidelity of $preset on the $road road (this CPU runs${runs%)})"
            rm -r "$frames"
        elif [[ "$line" != "pixelate: scaler road $road "* ]]; then
            echo "fidelity: $preset took another road than $road: $line"
            status=1
        fi
    done
done

for preset in "${windows[@]}"; do
    if diff -q "$out/linux/sweep.txt" "$out/$preset/sweep.txt" >/dev/null; then
        echo "fidelity: linux's sweep equals $preset: $(tail -n 1 "$out/linux/sweep.txt")"
    else
        diff "$out/linux/sweep.txt" "$out/$preset/sweep.txt" | head -n 10 || true
        echo "fidelity: linux's sweep differs from $preset"
        status=1
    fi
    for frames in "$out/$preset"/frames*/; do
        name=$(basename "$frames")
        label=$preset
        [ "$name" = frames ] || label="$preset (${name#frames-} road)"
        if diff -r -q "$out/linux/frames" "$frames"; then
            echo "fidelity: linux's frames equal $label: $(ls "$out/linux/frames" | wc -l) frame scenarios"
        else
            echo "fidelity: linux's frames differ from $label"
            status=1
        fi
    done
done
exit $status
