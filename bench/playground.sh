#!/usr/bin/env bash
# The browser playground's speed: Draw of a 1920 x 1080 frame in its WebAssembly module
# against the native Draw of the same frame, in one run, and the page's playback rate.
# Prints a Markdown section for docs/performance.md. Needs the bench preset built
# (scripts/bench builds it first); builds the wasm preset itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup build playground >&2
cmake --preset wasm >/dev/null
cmake --build --preset wasm >&2
(cd tools/playground && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >&2; })

out=build/bench/results
mkdir -p "$out"
echo "== playground: native and WebAssembly Draw at 1920x1080" >&2
build/bench/bin/pixelate_bench --benchmark_filter='^draw/1920x1080 block [0-9]+$' \
    --benchmark_repetitions="${PIXELATE_BENCH_REPETITIONS:-21}" --benchmark_min_time=0.05 \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/playground-native.json" \
    --benchmark_out_format=json >/dev/null
node tools/playground/bench.mjs "$out/playground-native.json" build/wasm/tools/playground/pixelate-playground.wasm \
    build/wasm/pixelate-playground.html
