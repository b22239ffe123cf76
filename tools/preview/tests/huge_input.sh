#!/usr/bin/env bash
# huge_input.sh PROGRAM FOLDER [FIXTURES]: inputs of any size end at once, nothing written:
# a sparse 3 GiB file that starts like a PNG is refused unread as larger than the
# decoders take; a PNG whose 1.9 GB private chunk no decoder reads is decoded without
# reading it; a picture, a settings file or a command file that is /dev/zero, and a
# settings file that is a pipe without a writer, are refused by what they are.
set -euo pipefail
program="$1"
folder="$2"
fixtures="${3:-$(dirname "$0")/fixtures}"
fixtures="$(cd "$fixtures" && pwd)"
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"

# run EXPECTED-STATUS EXPECTED-LINE ARGS...: ends within 20 s with the status, the line
# among its output (none when empty), and no file written but the frames asked for.
run() {
    local expected="$1" message="$2" status=0
    shift 2
    timeout 20 "$program" --quiet "$@" >output.txt 2>&1 </dev/null || status=$?
    echo "$*: exit status $status; output: $(head -c 300 output.txt)"
    [ "$status" -eq "$expected" ] || { echo "expected exit status $expected" >&2; exit 1; }
    if [ -z "$message" ]; then
        [ ! -s output.txt ] || { echo "expected no output" >&2; exit 1; }
    else
        grep -qxF "$message" output.txt || { echo "not the expected line: $message" >&2; exit 1; }
    fi
    rm -rf frames
    left="$(find . -mindepth 1 ! -name output.txt ! -name 'huge*' ! -name 'zero*' ! -name pixelate.toml | sort)"
    [ -z "$left" ] || { echo "files left behind: $left" >&2; exit 1; }
}

printf '\211PNG\r\n\032\n' >huge.png
truncate -s 3G huge.png
run 1 "pixelate-preview: cannot read picture 'huge.png': the file is larger than 2 GiB" --picture huge.png draw/4

# picture.png with a chunk of 1.9 GB after its header: 'prIv', private and ancillary.
head -c 33 "$fixtures/picture.png" >huge-private.png
printf '\161\077\263\000prIv' >>huge-private.png
truncate -s +1900000004 huge-private.png
tail -c +34 "$fixtures/picture.png" >>huge-private.png
run 0 "" --animation none --sheet none --frames frames --hold 0 --picture huge-private.png draw/1

ln -s /dev/zero zero.png
run 1 "pixelate-preview: cannot read picture 'zero.png': it is not a regular file and gives more than 128 MiB" \
    --picture zero.png draw/4
ln -s /dev/zero zero.txt
run 1 "pixelate-preview: error: cannot read 'zero.txt': it is a device, not a regular file" --check zero.txt
here="$(pwd -P)"
ln -s /dev/zero pixelate.toml
run 1 "pixelate-preview: cannot read $here/./pixelate.toml: it is a device, not a regular file" --size 8x8 draw/1
rm pixelate.toml
mkfifo pixelate.toml
run 1 "pixelate-preview: cannot read $here/./pixelate.toml: it is a pipe, not a regular file" --size 8x8 draw/1
