#!/usr/bin/env bash
# Preview benchmarks: bench/preview/run.sh [BUILD_DIR]
# Makes the 1,000,000-entry ZIP and a flat 100,000-file ZIP, then runs preview_bench on both.
set -euo pipefail
build=${1:-build}
work=${BENCH_WORK:-/tmp/corvale-bench}
mkdir -p "$work"
[ -f "$work/BIG.zip" ] || "$build/bench/core/make_big_zip" "$work/BIG.zip" 1000 10 100 plain
[ -f "$work/FLAT.zip" ] || "$build/bench/core/make_big_zip" "$work/FLAT.zip" 0 0 100000 plain
QT_QPA_PLATFORM=offscreen "$build/bench/preview/preview_bench" "$build/Corvale.app/bin/corvale-cli" "$work/BIG.zip" "$work/FLAT.zip"
