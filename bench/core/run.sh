#!/usr/bin/env bash
# Listing benchmarks, side by side with the peer tools in one run:
#   bench/core/run.sh [BUILD_DIR]
# Prints wall times (best of several runs) and the peak memory of `tree --json`.
set -euo pipefail
build=${1:-build}
cli="$build/Corvale.app/bin/corvale-cli"
work=${BENCH_WORK:-/tmp/corvale-bench}
mkdir -p "$work"
big="$work/BIG.zip"
[ -f "$big" ] || "$build/bench/core/make_big_zip" "$big" 1000 10 100

best() {  # best wall time in seconds of N runs of a command
    local runs=$1; shift
    local best=""
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" > /dev/null
        end=$(date +%s.%N)
        local t; t=$(echo "$end - $start" | bc)
        if [ -z "$best" ] || (( $(echo "$t < $best" | bc) )); then best=$t; fi
    done
    echo "$best"
}

echo "== 1,000,000-entry ZIP ($(du -h "$big" | cut -f1))"
unzip_time=$(best 3 unzip -Z1 "$big")
list_time=$(best 5 "$cli" list "$big")
tree_time=$(best 5 "$cli" tree --json "$big")
peak=$(/usr/bin/time -f %M "$cli" tree --json "$big" 2>&1 >/dev/null | tail -1)
printf 'unzip -Z1                %6.3f s\n' "$unzip_time"
printf 'corvale-cli list         %6.3f s   (%.1fx faster)\n' "$list_time" "$(echo "$unzip_time / $list_time" | bc -l)"
printf 'corvale-cli tree --json  %6.3f s   (%.1fx faster), peak %d MiB\n' "$tree_time" "$(echo "$unzip_time / $tree_time" | bc -l)" $((peak / 1024))

echo "== tar.gz listing"
tgz="$work/linux-like.tar.gz"
if [ ! -f "$tgz" ]; then
    src="$work/tgz-src"; rm -rf "$src"; mkdir -p "$src"
    for d in $(seq 1 200); do
        mkdir -p "$src/dir$d"
        for f in $(seq 1 50); do head -c $((RANDOM * 8)) /dev/urandom | base64 > "$src/dir$d/file$f.txt"; done
    done
    bsdtar -czf "$tgz" -C "$src" .
fi
bsdtar_time=$(best 3 bsdtar -tf "$tgz")
tgz_time=$(best 3 "$cli" list "$tgz")
printf 'bsdtar -tf               %6.3f s\n' "$bsdtar_time"
printf 'corvale-cli list         %6.3f s   (%+.1f %%)\n' "$tgz_time" "$(echo "($tgz_time - $bsdtar_time) * 100 / $bsdtar_time" | bc -l)"

echo "== streamZipEntry against zlib"
"$build/bench/core/inflate_bench" "$work"
