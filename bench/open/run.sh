#!/usr/bin/env bash
# Opening a 100 MB member of a .tar.gz from the preview (the member written whole into the
# private folder, as "Open" does before the desktop's application gets it) against
# `bsdtar -xOf ARCHIVE MEMBER > FILE`, paired by farm-bench. Both write into the same folder
# (the runtime folder when there is one: where the preview writes).
#   bench/open/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-9}
work=${BENCH_WORK:-$build/bench-work/open}
out=${BENCH_OUT:-${XDG_RUNTIME_DIR:-$work}/corvale-open-bench}
mkdir -p "$work" "$out"
work=$(cd "$work" && pwd)
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd)
trap 'rm -rf "$out"' EXIT
archive="$work/member-100MB.tar.gz"
if [ ! -f "$archive" ]; then
    # Text that compresses as source code and logs do (about 4:1), not a run of one byte.
    mkdir -p "$work/src/data"
    python3 - "$work/src/data/big.log" <<'PY'
import random, sys
random.seed(29)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 9))) for _ in range(4000)]
with open(sys.argv[1], 'w') as out:
    size = 0
    while size < 100_000_000:
        line = ' '.join(random.choice(words) for _ in range(12)) + ' %08x\n' % random.getrandbits(32)
        out.write(line)
        size += len(line)
PY
    head -c 2000 /dev/urandom > "$work/src/data/small.bin"
    (cd "$work/src" && tar -czf "$archive" data)
fi
ls -l "$archive"
# The same bytes first, or the times mean nothing.
"$build/bench/open/open_member_bench" "$out" "$archive" data/big.log "$out/ours.log"
bsdtar -xOf "$archive" data/big.log > "$out/theirs.log"
cmp "$out/ours.log" "$out/theirs.log"
rm -f "$out/ours.log" "$out/theirs.log"
farm-bench -n "$runs" --timeout 600 \
    --vs "sh -c 'bsdtar -xOf \"$archive\" data/big.log > \"$out/bsdtar-big.log\"'" \
    -- "$build/bench/open/open_member_bench" "$out" "$archive" data/big.log
