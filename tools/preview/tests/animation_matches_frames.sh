#!/usr/bin/env bash
# animation_matches_frames.sh PROGRAM CHECKER FOLDER FPS ARGUMENTS...: one run writes
# the animation and every frame's PNG; the checker decodes the animation and wants
# each frame shown at its start, byte for byte.
set -euo pipefail
program="$1"
checker="$2"
folder="$3"
fps="$4"
shift 4
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
"$program" --quiet --sheet none --fps "$fps" --frames frames --animation run.webp "$@"
"$checker" run.webp "$fps" frames
