#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays every regression input, then runs each target
# for SECONDS over its seeds and its growing corpus. Crashes, leaks, timeouts and
# out-of-memory inputs land in fuzz/regressions/<target>/ and fail the run.
#   fuzz/run-fuzzers.sh SECONDS [TARGET...]
# Environment: BUILD_DIR (default build-fuzz), FUZZ_PARALLEL (targets at once, default 1),
# FUZZ_WORKERS (processes per target; with more than 0 a finding no longer ends the target's
# run, which goes on collecting; default 0: the first finding stops it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?seconds per target}
shift
build=${BUILD_DIR:-build-fuzz}
workers=${FUZZ_WORKERS:-0}
parallel=${FUZZ_PARALLEL:-1}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVALE_FUZZ=ON -DCORVALE_SANITIZE=ON -DCORVALE_BUILD_GUI=OFF -DCORVALE_BUILD_TESTS=OFF -DCORVALE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz-targets >/dev/null

bin="$build/fuzz"
seeds="$build/fuzz/seeds"
work="$build/fuzz/corpus"
logs="$build/fuzz/logs"
fuzz/make-corpus.sh "$build" "$seeds"
mkdir -p "$work" "$logs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for program in "$bin"/*_fuzzer; do targets+=("$(basename "$program")"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Longer inputs only slow the archive formats down without reaching new code.
options_for() {
  case "$1" in
    libarchive_*) echo "-max_len=65536" ;;
    zip_writer_fuzzer) echo "-max_len=16384" ;;
    *) echo "-max_len=16384" ;;
  esac
}

status=0
replay() {
  local target=$1 inputs=(fuzz/regressions/"$1"/*)
  [ -e "${inputs[0]}" ] || return 0
  if ! "$bin/$target" -runs=1 "${inputs[@]}" >"$logs/$target.replay.log" 2>&1; then
    echo "REGRESSION $target: see $logs/$target.replay.log"
    return 1
  fi
  echo "replayed $target: ${#inputs[@]} inputs"
}

fuzz_one() {
  local target=$1
  local regressions="fuzz/regressions/$target"
  mkdir -p "$work/$target" "$regressions"
  local fork=()
  [ "$workers" -gt 0 ] && fork=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local before
  before=$(find "$regressions" -type f | wc -l)
  # shellcheck disable=SC2046
  if "$bin/$target" $(options_for "$target") -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
       -print_final_stats=1 "${fork[@]}" -artifact_prefix="$regressions/" "$work/$target" "$seeds/$target" \
       >"$logs/$target.log" 2>&1 && [ "$(find "$regressions" -type f | wc -l)" -eq "$before" ]; then
    local line
    line=$(grep -E "^#[0-9]+.*(DONE|pulse|NEW|REDUCE)|^#[0-9]+: cov" "$logs/$target.log" | tail -1 || true)
    echo "ok $target: ${line:-see $logs/$target.log}"
  else
    echo "FINDING $target: see $logs/$target.log and $regressions/"
    return 1
  fi
}

for target in "${targets[@]}"; do
  replay "$target" || status=1
done

running=0
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
