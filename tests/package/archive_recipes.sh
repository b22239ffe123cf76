#!/usr/bin/env bash
# The host guide's Windows recipes against the unzipped release archive, as a host
# author on Linux with mingw-w64 would follow them:
#   build: unzips the archive into a fresh home folder; compiles examples/minimal-host
#          with the guide's mingw command line and with its mingw pkg-config line;
#          builds it with the guide's CMakeLists.txt and cross-build recipe (the
#          archive's own toolchain file); builds the archive's own copies of
#          minimal-host and window-host with CMake, found by CMAKE_PREFIX_PATH alone;
#          and builds crash_host.c, which crashes inside the DLL
#   run:   runs the minimal hosts (under Wine), then the crash host, and reads the
#          offset it reports with the guide's crash-address recipe and the archive's
#          symbols: the function of src/core/command.cpp that writes into the text, by
#          the .debug file and by the PDB
# Usage: archive_recipes.sh build|run WORK ARCHIVE_ZIP TOOLCHAIN GENERATOR [EMULATOR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
mode="$1" work="$2" zip="$3" toolchain="$4" generator="$5" emulator="${6:-}"
name=$(basename "$zip" .zip)
home="$work/home"

# The guide's block after "<!-- test: NAME -->", for the 64-bit archive with its tools,
# checked to name this archive unless a second argument says it names none.
recipe() {
    local text
    text=$(awk -v marker="<!-- test: $1 -->" '$0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$root/docs/host-guide.md")
    if [[ "$name" == *-win64 ]]; then
        text=$(sed -e 's/i686-w64-mingw32/x86_64-w64-mingw32/g' -e 's/-win32/-win64/g' \
            -e 's/mingw-i686/mingw-x86_64/g' <<<"$text")
    fi
    if [ "${2:-}" != unnamed ] && ! grep -qF "$name" <<<"$text"; then
        echo "the guide's $1 recipe does not name $name:" >&2
        echo "$text" >&2
        exit 1
    fi
    printf '%s\n' "$text"
}

# Fails naming each FILE a recipe should have made and did not. (Under set -e a list
# "[ a ] && [ b ]" cannot fail: bash carries on past a false "a".)
made() {
    local file missing=0
    for file; do
        [ -f "$file" ] || { echo "not made: $file" >&2; missing=1; }
    done
    return "$missing"
}

# Runs a recipe in DIR as a reader would type it, with the archive's home folder.
follow() {
    (cd "$1" && env -i PATH="$PATH" HOME="$home" bash -euo pipefail -c "$2")
}

if [ "$mode" = run ]; then
    for program in "$work/mingw-host/myhost.exe" "$work/pkg-config-host/myhost.exe" \
        "$work/cmake-host/build/myhost.exe" "$work/minimal-host/minimal-host.exe"; do
        echo "== $program"
        $emulator "$program"
    done
    echo "== $work/crash-host/crash_host.exe"
    status=0
    report=$($emulator "$work/crash-host/crash_host.exe" 2>/dev/null) || status=$?
    echo "$report (exit status $status)"
    offset=$(sed -n 's/^offset \(0x[0-9a-f]*\)\r\?$/\1/p' <<<"$report")
    if [ "$status" -ne 3 ] || [ -z "$offset" ]; then
        echo "the crash host should exit with status 3 and report 'offset 0x...'" >&2
        exit 1
    fi
    lines=$(follow "$work" "$(recipe crash-address | sed "s/^offset=0x[0-9a-fA-F]*/offset=$offset/")")
    echo "$lines"
    grep -qF 'pixelate::applyMessage(pixelate::EffectState&, char*)' <<<"$lines"
    grep -q 'src/core/command\.cpp:[0-9]' <<<"$lines"
    # The same offset through the PDB alone: the line, in the function it was inlined into.
    hidden="$home/debug-file-elsewhere"
    mkdir -p "$hidden"
    mv "$home/$name/bin/pixelate.dll.debug" "$hidden/"
    pdb_lines=$(follow "$work" "$(recipe crash-address-pdb | sed "s/^offset=0x[0-9a-fA-F]*/offset=$offset/")")
    mv "$hidden/pixelate.dll.debug" "$home/$name/bin/"
    echo "$pdb_lines"
    grep -q 'src/core/command\.cpp:[0-9]' <<<"$pdb_lines"
    exit 0
fi

rm -rf "$work"
mkdir -p "$home" "$work/mingw-host" "$work/pkg-config-host" "$work/cmake-host" "$work/crash-host"
cmake -E chdir "$home" cmake -E tar xf "$zip"

cp "$root/examples/minimal-host/main.c" "$work/mingw-host/"
follow "$work/mingw-host" "$(recipe mingw)"
made "$work/mingw-host/myhost.exe" "$work/mingw-host/pixelate.dll"

cp "$root/examples/minimal-host/main.c" "$work/pkg-config-host/"
follow "$work/pkg-config-host" "$(recipe mingw-pkg-config)"
made "$work/pkg-config-host/myhost.exe" "$work/pkg-config-host/pixelate.dll"

cp "$root/examples/minimal-host/main.c" "$work/cmake-host/"
recipe cmake-lists unnamed >"$work/cmake-host/CMakeLists.txt"
follow "$work/cmake-host" "$(recipe cmake-cross)"
made "$work/cmake-host/build/myhost.exe" "$work/cmake-host/build/pixelate.dll"

# The archive's examples, with the archive's folder as the only hint where pixelate is.
for example in minimal-host window-host; do
    cmake -S "$home/$name/examples/$example" -B "$work/$example" -G "$generator" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$home/$name" >/dev/null
    cmake --build "$work/$example"
    made "$work/$example/pixelate.dll"
done

# The crash host, with the archive's stripped DLL beside it.
compiler=i686-w64-mingw32-gcc
[[ "$name" == *-win64 ]] && compiler=x86_64-w64-mingw32-gcc
$compiler "$root/tests/package/crash_host.c" -o "$work/crash-host/crash_host.exe" -I"$home/$name/include" \
    -L"$home/$name/lib" -lpixelate
cp "$home/$name/bin/pixelate.dll" "$work/crash-host/"
