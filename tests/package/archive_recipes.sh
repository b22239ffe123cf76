#!/usr/bin/env bash
# The host guide's Windows recipes against the unzipped release archive, as a host
# author on Linux with mingw-w64 would follow them:
#   build: unzips the archive into a fresh home folder; compiles examples/minimal-host
#          with the guide's mingw command line; builds the archive's own copies of
#          minimal-host and window-host with CMake, found by CMAKE_PREFIX_PATH alone
#   run:   runs the two minimal hosts (under Wine)
# Usage: archive_recipes.sh build|run WORK ARCHIVE_ZIP TOOLCHAIN GENERATOR [EMULATOR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
mode="$1" work="$2" zip="$3" toolchain="$4" generator="$5" emulator="${6:-}"
name=$(basename "$zip" .zip)
home="$work/home"

if [ "$mode" = run ]; then
    for program in "$work/mingw-host/myhost.exe" "$work/minimal-host/minimal-host.exe"; do
        echo "== $program"
        $emulator "$program"
    done
    exit 0
fi

rm -rf "$work"
mkdir -p "$home" "$work/mingw-host"
cmake -E chdir "$home" cmake -E tar xf "$zip"

# The guide's block after "<!-- test: mingw -->", for the 64-bit archive with its compiler.
recipe=$(awk '$0 == "<!-- test: mingw -->" { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$root/docs/host-guide.md")
if [[ "$name" == *-win64 ]]; then
    recipe=$(sed -e 's/i686-w64-mingw32/x86_64-w64-mingw32/g' -e 's/-win32/-win64/g' <<<"$recipe")
fi
if ! grep -qF "$name" <<<"$recipe"; then
    echo "the guide's mingw recipe does not name $name:"
    echo "$recipe"
    exit 1
fi
cp "$root/examples/minimal-host/main.c" "$work/mingw-host/"
(cd "$work/mingw-host" && env -i PATH="$PATH" HOME="$home" bash -euo pipefail -c "$recipe")
[ -f "$work/mingw-host/myhost.exe" ] && [ -f "$work/mingw-host/pixelate.dll" ]

# The archive's examples, with the archive's folder as the only hint where pixelate is.
for example in minimal-host window-host; do
    cmake -S "$home/$name/examples/$example" -B "$work/$example" -G "$generator" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$home/$name" >/dev/null
    cmake --build "$work/$example"
    [ -f "$work/$example/pixelate.dll" ]
done
