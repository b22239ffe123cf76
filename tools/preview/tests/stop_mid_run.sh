#!/usr/bin/env bash
# stop_mid_run.sh PROGRAM SIGNAL FOLDER: a long run is sent SIGNAL once it has
# written its first frame; it must exit with 128 + the signal's number and leave
# FOLDER as it was (an empty folder: no --frames folder either).
# With SIGNAL KILL the run cannot answer: where the folder's file system has unnamed
# temporary files nothing is left at once; elsewhere only the run's own hidden
# temporaries, which the next run in the folder removes.
set -euo pipefail
program="$1"
signal="$2"
folder="$3"
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
set -m  # the run is a job of its own, so SIGINT is not ignored in it
"$program" --quiet --size 1024x768 --frames out --max-frames 9999 'draw/3000,1' 2>stderr.txt &
pid=$!
# The first frame: a named temporary, or an unnamed one the process holds open.
written() {
    compgen -G '.*.part' >/dev/null || find "/proc/$pid/fd" -lname "$PWD/#*" 2>/dev/null | grep -q .
}
for _ in $(seq 1 600); do
    written && break
    sleep 0.05
done
kill -s "$signal" "$pid"
status=0
wait "$pid" || status=$?
expected=$((128 + $(kill -l "$signal")))
left="$(find . -mindepth 1 ! -name stderr.txt | sort)"
echo "exit status $status; stderr: $(cat stderr.txt); left: ${left:-nothing}"
[ "$status" -eq "$expected" ] || { echo "expected exit status $expected" >&2; exit 1; }
if [ "$signal" != KILL ]; then
    grep -q "stopped by signal $(kill -l "$signal")" stderr.txt || { echo "no message" >&2; exit 1; }
    [ -z "$left" ] || { echo "files left behind" >&2; exit 1; }
    exit 0
fi
if python3 -c 'import os; os.close(os.open(".", os.O_TMPFILE | os.O_WRONLY))' 2>/dev/null; then
    [ -z "$left" ] || { echo "files left behind on a file system with unnamed temporaries" >&2; exit 1; }
fi
others="$(printf '%s\n' "$left" | grep -v -E "^\./\.[^/]*\.pixelate-preview-$pid-[0-9a-f]{8}\.part$" || true)"
[ -z "$others" ] || { echo "left behind, not the run's temporaries: $others" >&2; exit 1; }
# The next run in the folder removes what the killed one left, and writes its own output.
"$program" --quiet --size 32x24 --animation none --sheet sheet.png --frames out 'draw/2' 2>>stderr.txt
left="$(find . -mindepth 1 ! -name stderr.txt | sort | tr '\n' ' ')"
echo "after the next run: $left"
[ "$left" = "./out ./out/frame-0001.png ./out/frame-0002.png ./out/frame-0003.png ./sheet.png " ] ||
    { echo "the next run left more than its output" >&2; exit 1; }
