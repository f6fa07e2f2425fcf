#!/usr/bin/env bash
# Compressed tarballs and 7z, side by side with the peer tools in one run:
#   bench/streams/run.sh [BUILD_DIR] TREE
# TREE is any folder of real files (headers, documentation, shared libraries: some 500 MB
# is what the figures in the notes used). The archives are made once in BENCH_WORK (default
# /tmp/corvale-streams, kept for the next run); output folders go under BENCH_OUT (default
# the work folder), and each pair's output is removed after it, outside the timing.
# For every pair the commands take turns, BENCH_RUNS times (default 5); printed are the
# median wall times, the median of the pair-by-pair ratios (peer / ours: above 1 is faster)
# and the peak resident memory of one run of each. BASELINE_CLI=path/corvale-cli adds our
# figures against another build (an older one), on all processors and on one.
set -euo pipefail
build=${1:-build}
tree=${2:?a folder of files to archive}
cli="$(cd "$build" && pwd)/Corvale.app/bin/corvale-cli"
work=${BENCH_WORK:-/tmp/corvale-streams}
out=${BENCH_OUT:-$work}
runs=${BENCH_RUNS:-5}
mkdir -p "$work" "$out"

make_once() {  # make_once FILE COMMAND...
    local file=$1; shift
    [ -s "$file" ] || "$@"
}
tar_of_tree="$work/tree.tar"
make_once "$tar_of_tree" bsdtar -cf "$tar_of_tree" -C "$tree" .
make_once "$work/tree.tar.gz" sh -c "gzip -6 -c '$tar_of_tree' > '$work/tree.tar.gz'"
make_once "$work/tree.tar.xz" sh -c "xz -T0 -6 -c '$tar_of_tree' > '$work/tree.tar.xz'"              # blocks with sizes
make_once "$work/single.tar.xz" sh -c "xz -T1 -6 -c '$tar_of_tree' > '$work/single.tar.xz'"          # one block
make_once "$work/small-blocks.tar.xz" sh -c "xz -T0 -3 -c '$tar_of_tree' > '$work/small-blocks.tar.xz'"  # 12 MiB blocks
make_once "$work/tree.tar.zst" sh -c "zstd -q -T0 -c '$tar_of_tree' > '$work/tree.tar.zst'"
make_once "$work/tree.tar.bz2" sh -c "bzip2 -c '$tar_of_tree' > '$work/tree.tar.bz2'"
make_once "$work/tree.7z" sh -c "cd '$tree' && 7zz a -bd -snl -mx=5 '$work/tree.7z' . > /dev/null"  # links as links

seconds() {  # wall seconds of one run of a command, its output thrown away
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
# Peak resident memory (KiB) of the largest process a command line ran; the line may use the
# helpers below, which are exported for it.
peak() { /usr/bin/time -f %M bash -c "$*" 2>&1 >/dev/null | tail -1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Commands that write into a fresh folder get it as their last argument; the folders of a
# pair go once the pair is timed.
fresh() {  # fresh NAME COMMAND... : runs COMMAND with an empty folder NAME made for it
    local name=$1; shift
    mkdir -p "$out/$name"
    "$@" "$out/$name"
}
extract_ours() { "$cli" extract "$1" -C "$2"; }
extract_bsdtar() { bsdtar -xf "$1" -C "$2"; }
extract_7zz() { 7zz x -bd -y "-o$2" "$1"; }
extract_7zz_one_thread() { 7zz x -bd -y -mmt1 "-o$2" "$1"; }
export out cli
export -f fresh extract_ours extract_bsdtar extract_7zz extract_7zz_one_thread

# compare LABEL PEER-COMMAND OUR-COMMAND (each one string, run through eval)
compare() {
    local label=$1 peer=$2 ours=$3 p o
    local -a peers=() oursList=() ratios=()
    for _ in $(seq "$runs"); do
        p=$(seconds eval "$peer")
        o=$(seconds eval "$ours")
        rm -rf "${out:?}/peer" "${out:?}/ours"
        peers+=("$p"); oursList+=("$o"); ratios+=("$(echo "$p / $o" | bc -l)")
    done
    rm -rf "${out:?}/peer" "${out:?}/ours"
    local peakPeer peakOurs
    peakPeer=$(peak "$peer")
    peakOurs=$(peak "$ours")
    rm -rf "${out:?}/peer" "${out:?}/ours"
    printf '%-44s peer %7.3f s  ours %7.3f s  ratio %5.2fx  peak %4d / %4d MiB\n' "$label" \
        "$(printf '%s\n' "${peers[@]}" | median)" "$(printf '%s\n' "${oursList[@]}" | median)" \
        "$(printf '%s\n' "${ratios[@]}" | median)" $((peakPeer / 1024)) $((peakOurs / 1024))
}

echo "== peer = bsdtar -tf, ours = corvale-cli list"
for a in tree.tar.gz tree.tar.xz small-blocks.tar.xz single.tar.xz tree.tar.zst tree.tar.bz2; do
    compare "list $a" "bsdtar -tf '$work/$a'" "'$cli' list '$work/$a'"
done
echo "== peer = bsdtar -xf, ours = corvale-cli extract (whole archive)"
for a in tree.tar.gz tree.tar.xz tree.tar.zst tree.tar.bz2 tree.7z; do
    compare "extract $a" "fresh peer extract_bsdtar '$work/$a'" "fresh ours extract_ours '$work/$a'"
done
echo "== peer = 7zz x"
compare "extract tree.7z" "fresh peer extract_7zz '$work/tree.7z'" "fresh ours extract_ours '$work/tree.7z'"
# Where 7zz wins: its LZMA2 decoding on several threads, which needs the memory to hold them.
compare "extract tree.7z vs 7zz -mmt1" "fresh peer extract_7zz_one_thread '$work/tree.7z'" "fresh ours extract_ours '$work/tree.7z'"

if [ -n "${BASELINE_CLI:-}" ]; then
    for pin in "" "taskset -c 0"; do
        echo "== peer = the baseline build ${pin:+($pin)}"
        for a in tree.tar.gz tree.tar.xz small-blocks.tar.xz single.tar.xz tree.tar.zst; do
            compare "list $a" "$pin '$BASELINE_CLI' list '$work/$a'" "$pin '$cli' list '$work/$a'"
        done
        for a in tree.tar.gz tree.tar.xz tree.tar.zst; do
            compare "extract $a" "fresh peer $pin '$BASELINE_CLI' extract '$work/$a' -C" "fresh ours $pin '$cli' extract '$work/$a' -C"
        done
    done
fi
