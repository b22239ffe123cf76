#!/usr/bin/env bash
# Follows docs/host-guide.md to the letter on a copy of the source tree, with a fresh
# home folder: builds and installs the library with its shell snippet (checking that
# it looked for no test or preview package), builds the example with the CMake and
# the two pkg-config recipes (-rdynamic, and the two callbacks alone) and runs it, and
# compiles the C snippets into guide_host.c (beside an X11 source file when X11's
# headers are here).
# Usage: host_guide.sh WORK_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
guide="$root/docs/host-guide.md"
work="$1"
rm -rf "$work"
mkdir -p "$work/home" "$work/src" "$work/cmake-host" "$work/pkg-config-host" "$work/narrow-host" "$work/snippets"

# The fenced block that follows the line "<!-- test: NAME -->".
snippet() {
    local text
    text=$(awk -v marker="<!-- test: $1 -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$guide")
    [ -n "$text" ] || { echo "host_guide: no snippet '$1' in $guide" >&2; exit 1; }
    printf '%s\n' "$text"
}

tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
cp "$root/examples/minimal-host/main.c" "$work/cmake-host/main.c"
cp "$root/examples/minimal-host/main.c" "$work/pkg-config-host/main.c"
cp "$root/examples/minimal-host/main.c" "$work/narrow-host/main.c"
snippet cmake-lists >"$work/cmake-host/CMakeLists.txt"
for name in rhythm copy resize load; do snippet "$name" >"$work/snippets/$name.c"; done

# The shell snippets in order, each in a new shell, as a reader may type them.
{
    echo "cd '$work/src'"
    snippet build-library
    # The library alone looked for none of the tests' or the preview's packages.
    echo "if grep -iE 'GTest|webp|stb|PKG_CONFIG' build/lib/CMakeCache.txt; then exit 1; fi"
} >"$work/build-library.sh"
{
    echo "cd '$work/cmake-host'"
    snippet cmake-build
} >"$work/cmake-build.sh"
{
    echo "cd '$work/pkg-config-host'"
    snippet pkg-config
} >"$work/pkg-config.sh"
{
    echo "cd '$work/narrow-host'"
    snippet pkg-config-narrow
    # The two callbacks are the program's only exports.
    echo "exports=\$(nm -D --defined-only myhost | awk '\$2 == \"T\" { print \$3 }' | sort | tr '\n' ' ')"
    echo "[ \"\$exports\" = 'ZelkGetSrcDC ZelkGetWindowSize ' ] || { echo \"exported: \$exports\"; exit 1; }"
} >"$work/pkg-config-narrow.sh"
{
    # The C snippets in a host of their own, with the flags of the pkg-config recipe.
    snippet pkg-config | grep -E '^(prefix|export)'
    echo "cd '$work/snippets'"
    echo "cc -Wall -Wextra -Wpedantic -Werror -Wwrite-strings -c '$root/tests/docs/guide_host.c' -I. \$(pkg-config --cflags pixelate)"
    if [ -f /usr/include/X11/Xlib.h ] && [ -f /usr/include/GL/gl.h ]; then
        echo "cc -Wall -Wextra -Wpedantic -Werror -c '$root/tests/docs/x11_part.c'"
        for order in 1 2; do
            echo "cc -Wall -Wextra -Wpedantic -Werror -DORDER=$order -c '$root/tests/docs/headers_together.c' -o headers$order.o \$(pkg-config --cflags pixelate)"
        done
    else
        echo "echo 'host_guide: no X11 or GL headers here; the X11 source file is left out'"
        echo "printf 'int x11PartLinked(void) { return 1; }\n' >x11_part.c && cc -c x11_part.c"
    fi
    echo "cc guide_host.o x11_part.o -o guide_host -rdynamic \$(pkg-config --libs pixelate) -Wl,-rpath,\"\$(pkg-config --variable=libdir pixelate)\""
    echo "./guide_host"
} >"$work/snippets.sh"

for part in build-library cmake-build pkg-config pkg-config-narrow snippets; do
    env -i PATH="$PATH" HOME="$work/home" bash -euo pipefail "$work/$part.sh"
done
