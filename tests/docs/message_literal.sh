#!/usr/bin/env bash
# What the host guide says of a string literal passed to Message, compiler by compiler:
# which flags let it through silently, which warn and which stop the build, and that
# the program built from it crashes. C and C++ with gcc and, where installed, clang.
# Usage: message_literal.sh INCLUDE_DIR LIBRARY STAND_IN_LIBRARY WORK_DIR
set -euo pipefail
include="$1" library="$2" standin="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cat >literal.c <<'SOURCE'
#include <pixelate.h>
int main(void) { return Message("draw/16,1"); }
SOURCE
cp literal.c literal.cpp

# language, compiler, flags, outcome: silent (compiles, says nothing), warns (compiles), error.
cases=(
    "c|gcc||silent"
    "c|gcc|-Wall -Wextra -Wpedantic|silent"
    "c|gcc|-Wwrite-strings|warns"
    "c|gcc|-Werror=write-strings|warns"
    "c|gcc|-Werror=discarded-qualifiers|silent"
    "c|gcc|-Wwrite-strings -Werror|error"
    "c|gcc|-Wwrite-strings -Werror=discarded-qualifiers|error"
    "c|gcc|-pedantic-errors|silent"
    "c++|g++||warns"
    "c++|g++|-Werror=write-strings|error"
    "c++|g++|-pedantic-errors|error"
    "c++|g++|-Werror|error"
)
if command -v clang-14 >/dev/null; then
    cases+=(
        "c|clang-14||silent"
        "c|clang-14|-Wall -Wextra -Wpedantic|silent"
        "c|clang-14|-Wwrite-strings|warns"
        "c|clang-14|-Werror=write-strings|silent"
        "c|clang-14|-Wwrite-strings -Werror|error"
        "c|clang-14|-Wwrite-strings -Werror=incompatible-pointer-types-discards-qualifiers|error"
        "c|clang-14|-pedantic-errors|silent"
        "c++|clang++-14||warns"
        "c++|clang++-14|-Werror=write-strings|error"
        "c++|clang++-14|-pedantic-errors|error"
        "c++|clang++-14|-Werror|error"
    )
else
    echo "message_literal: no clang-14 here; gcc's cases only"
fi

failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r language compiler flags expected <<<"$case"
    source=literal.c
    [ "$language" = c++ ] && source=literal.cpp
    # shellcheck disable=SC2086
    if "$compiler" -I"$include" $flags -c "$source" -o literal.o 2>diagnostics.txt; then
        if grep -q 'warning:' diagnostics.txt; then outcome=warns; else outcome=silent; fi
    else
        outcome=error
    fi
    printf '%-4s %-11s %-70s %s\n' "$language" "$compiler" "${flags:-(no flags)}" "$outcome"
    if [ "$outcome" != "$expected" ]; then
        echo "  expected: $expected"
        sed 's/^/  /' diagnostics.txt
        failures=$((failures + 1))
    fi
done

# What compiles runs into a fault: Message writes into the literal's read-only memory.
gcc -I"$include" literal.c -o literal "$library" "$standin" -Wl,-rpath,"$(dirname "$library"):$(dirname "$standin")"
status=0
./literal 2>/dev/null || status=$?
echo "the program with the literal: exit status $status"
if [ "$status" -le 128 ]; then
    echo "  expected it to end on a signal (SIGSEGV: 139)"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
