#!/usr/bin/env bash
# pixelate-playground.html in Debian's chromium and firefox-esr, headless, from disk:
# drags, typed commands and stepped frames, each frame's canvas equal to pixelate-preview's
# frames byte for byte; every test runs in both browsers. Builds the wasm preset and the
# Linux preview; run from anywhere. Each test that could not run in a browser (the browser
# missing, or an API its driver lacks) gives a line "skipped: browser: test: reason".
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
scripts/setup build preview playground

cmake --preset wasm >/dev/null
cmake --build --preset wasm
[ -f build/linux/CMakeCache.txt ] || cmake --preset linux >/dev/null
cmake --build --preset linux --target pixelate-preview

# puppeteer-core only, as the lock file pins it; it drives /usr/bin/chromium and
# /usr/bin/firefox-esr and downloads no browser.
playground=tools/playground
stamp="$playground/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ "$playground/package-lock.json" -nt "$stamp" ]; then
    (cd "$playground" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

export PLAYGROUND_HTML="$root/build/wasm/pixelate-playground.html"
export PIXELATE_PREVIEW="$root/build/linux/bin/pixelate-preview"
export PLAYGROUND_WORK="$root/build/cross-playground"
rm -rf "$PLAYGROUND_WORK"
# Every *.test.mjs file there runs, so that none is left out by a list; any other module
# there must be one the tests share, so that a misnamed test file stops the run.
tests="$playground/tests"
for file in "$tests"/*.mjs; do
    case "$(basename "$file")" in
        *.test.mjs | support.mjs | png.mjs) ;;
        *) echo "$file: neither a test file (*.test.mjs) nor a module the tests share" >&2; exit 1 ;;
    esac
done
tap="$root/build/cross-playground.tap"
status=0
# One file at a time, each driving one browser at a time: the browsers' timing stays that
# of a machine doing nothing else.
node --test --test-concurrency=1 --test-reporter=tap "$tests"/*.test.mjs | tee "$tap" || status=$?
sed -nE 's/^ *ok [0-9]+ - (.*) # SKIP (.*)$/skipped: \1: \2/; T; s/\\#/#/g; p' "$tap"
exit "$status"
