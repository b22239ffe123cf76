#!/usr/bin/env bash
# stop_mid_run.sh PROGRAM SIGNAL FOLDER: a long run is sent SIGNAL once it has
# written its first frame; it must exit with 128 + the signal's number and leave
# FOLDER as it was (an empty folder: the --frames folder it made goes too).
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
for _ in $(seq 1 600); do
    compgen -G 'out/.frame-*.part' >/dev/null && break
    sleep 0.05
done
kill -s "$signal" "$pid"
status=0
wait "$pid" || status=$?
expected=$((128 + $(kill -l "$signal")))
left="$(find . -mindepth 1 ! -name stderr.txt | sort)"
echo "exit status $status; stderr: $(cat stderr.txt); left: ${left:-nothing}"
[ "$status" -eq "$expected" ] || { echo "expected exit status $expected" >&2; exit 1; }
grep -q "stopped by signal $(kill -l "$signal")" stderr.txt || { echo "no message" >&2; exit 1; }
[ -z "$left" ] || { echo "files left behind" >&2; exit 1; }
