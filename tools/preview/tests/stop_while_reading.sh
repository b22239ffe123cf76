#!/usr/bin/env bash
# stop_while_reading.sh PROGRAM SIGNAL FOLDER: a run whose picture is a FIFO that never
# delivers (no writer at all, then a writer that writes nothing) is sent SIGNAL while
# it waits; it must end within a few seconds with 128 + the signal's number and leave
# FOLDER as it was (only the FIFO).
set -euo pipefail
program="$1"
signal="$2"
folder="$3"
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
mkfifo picture
set -m  # each run is a job of its own, so SIGINT is not ignored in it
for writer in none silent; do
    if [ "$writer" = silent ]; then exec 3<>picture; fi
    "$program" --quiet --frames out --sheet sheet.png --animation anim.webp --picture picture 'draw/4' 2>stderr.txt &
    pid=$!
    sleep 1
    kill -s "$signal" "$pid"
    status=0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -s KILL "$pid"
        wait "$pid" || true
        echo "writer $writer: the run did not end within 5 s of SIG$signal" >&2
        exit 1
    fi
    wait "$pid" || status=$?
    expected=$((128 + $(kill -l "$signal")))
    left="$(find . -mindepth 1 ! -name stderr.txt ! -name picture | sort)"
    echo "writer $writer: exit status $status; stderr: $(cat stderr.txt); left: ${left:-nothing}"
    [ "$status" -eq "$expected" ] || { echo "expected exit status $expected" >&2; exit 1; }
    [ -z "$left" ] || { echo "files left behind" >&2; exit 1; }
done
