#!/usr/bin/env bash
# huge_input.sh PROGRAM FOLDER: a sparse 3 GiB file that starts like a PNG is refused
# unread, at once, as larger than the decoders take; exit status 1, nothing written.
set -euo pipefail
program="$1"
folder="$2"
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
printf '\211PNG\r\n\032\n' >huge.png
truncate -s 3G huge.png
status=0
timeout 20 "$program" --quiet --picture huge.png draw/4 2>stderr.txt || status=$?
left="$(find . -mindepth 1 ! -name stderr.txt ! -name huge.png | sort)"
echo "exit status $status; stderr: $(cat stderr.txt); left: ${left:-nothing}"
[ "$status" -eq 1 ] || { echo "expected exit status 1" >&2; exit 1; }
grep -qx "pixelate-preview: cannot read picture 'huge.png': the file is larger than 2 GiB" stderr.txt ||
    { echo "not the expected message" >&2; exit 1; }
[ -z "$left" ] || { echo "files left behind" >&2; exit 1; }
