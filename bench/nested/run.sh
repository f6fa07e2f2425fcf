#!/usr/bin/env bash
# "Open Inside" on a stored ZIP of 100,000 entries inside another ZIP, against the same ZIP
# listed on its own, paired run by run:  bench/nested/run.sh [BUILD_DIR]
# Both sides start one process that lists as the preview does (listing and tree); the inner
# side lists the one-member outer ZIP first and then reads the inner one through a window.
set -euo pipefail
build=${1:-build}
list="$build/bench/nested/nested_list"
work=${BENCH_WORK:-/tmp/corvale-bench}
runs=${BENCH_RUNS:-15}
mkdir -p "$work/nested/dist"
inner="$work/nested/dist/Inner.zip"
outer="$work/nested/Outer.zip"
# 100 folders of 1,000 stored one-byte files each: 100,100 entries.
[ -f "$inner" ] || "$build/bench/core/make_big_zip" "$inner" 100 0 1000 plain
[ -f "$outer" ] || (cd "$work/nested" && zip -q -0 "$outer" dist/Inner.zip)
"$list" "$outer" dist/Inner.zip
"$list" "$inner"
farm-bench -n "$runs" --vs "$list $inner" -- "$list" "$outer" dist/Inner.zip
