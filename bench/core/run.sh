#!/usr/bin/env bash
# Listing benchmarks, side by side with the peer tools in one run:
#   bench/core/run.sh [BUILD_DIR]
# Prints wall times (the median of several runs, the commands taking turns) and the peak
# memory of `tree --json`, on all processors and on two (taskset -c 0,1), and the ratios to
# `unzip -Z1 ARCHIVE > /dev/null`.
set -euo pipefail
build=${1:-build}
cli="$build/Corvale.app/bin/corvale-cli"
work=${BENCH_WORK:-/tmp/corvale-bench}
runs=${BENCH_RUNS:-7}
mkdir -p "$work"
# 1,000 folders × 10 sub-folders × 100 stored one-byte files named file0.txt … file99.txt,
# which arrive out of byte order; and the same with zero-padded names, in byte order.
big="$work/BIG.zip"
padded="$work/BIG-padded.zip"
[ -f "$big" ] || "$build/bench/core/make_big_zip" "$big" 1000 10 100 plain
[ -f "$padded" ] || "$build/bench/core/make_big_zip" "$padded" 1000 10 100 padded

seconds() {  # wall seconds of one run of a command, output to /dev/null
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs the peer and each of our commands in turn, `runs` times, and prints the medians.
compare() {  # compare LABEL PINNING ARCHIVE
    local label=$1 pin=$2 archive=$3
    local -a peer=() list=() tree=()
    for _ in $(seq "$runs"); do
        peer+=("$(seconds $pin unzip -Z1 "$archive")")
        list+=("$(seconds $pin "$cli" list "$archive")")
        tree+=("$(seconds $pin "$cli" tree --json "$archive")")
    done
    local p l t
    p=$(printf '%s\n' "${peer[@]}" | median)
    l=$(printf '%s\n' "${list[@]}" | median)
    t=$(printf '%s\n' "${tree[@]}" | median)
    local peak
    peak=$(/usr/bin/time -f %M $pin "$cli" tree --json "$archive" 2>&1 >/dev/null | tail -1)
    echo "== $label"
    printf '  unzip -Z1 > /dev/null    %6.3f s\n' "$p"
    printf '  corvale-cli list         %6.3f s   (%.1fx faster)\n' "$l" "$(echo "$p / $l" | bc -l)"
    printf '  corvale-cli tree --json  %6.3f s   (%.1fx faster), peak %d MiB\n' "$t" "$(echo "$p / $t" | bc -l)" $((peak / 1024))
}

compare "1,000,000-entry ZIP, names out of byte order ($(du -h "$big" | cut -f1)), all processors" "" "$big"
compare "the same, two processors" "taskset -c 0,1" "$big"
compare "1,000,000-entry ZIP, zero-padded names in byte order, all processors" "" "$padded"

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
declare -a peer=() ours=()
for _ in $(seq "$runs"); do
    peer+=("$(seconds bsdtar -tf "$tgz")")
    ours+=("$(seconds "$cli" list "$tgz")")
done
bsdtar_time=$(printf '%s\n' "${peer[@]}" | median)
tgz_time=$(printf '%s\n' "${ours[@]}" | median)
printf '  bsdtar -tf               %6.3f s\n' "$bsdtar_time"
printf '  corvale-cli list         %6.3f s   (%+.1f %%)\n' "$tgz_time" "$(echo "($tgz_time - $bsdtar_time) * 100 / $bsdtar_time" | bc -l)"

echo "== streamZipEntry against zlib"
"$build/bench/core/inflate_bench" "$work"
