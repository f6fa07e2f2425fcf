#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays every regression input, then fuzzes each target:
#   fuzz/run-fuzzers.sh --smoke RUNS [TARGET...]
#       RUNS inputs per target from a fixed seed, starting from the seeds alone: the same
#       commit gets the same verdict on every run. This is what CI runs.
#   fuzz/run-fuzzers.sh SECONDS [TARGET...]
#       SECONDS of random fuzzing per target over its seeds and its growing corpus (kept in
#       the build folder), for the developer; the summary line of each target says how far
#       it got.
# Findings (crashes, leaks, timeouts, out-of-memory inputs) land in fuzz/regressions/<target>/
# and fail the run; a setup failure of a target (no scratch folder, a full disk) fails it too
# but never lands there.
# Environment: BUILD_DIR (default build-fuzz), FUZZ_PARALLEL (targets at once, default 1),
# FUZZ_SEED (smoke runs, default 1), FUZZ_FINDINGS (where findings land instead of
# fuzz/regressions), FUZZ_WORKERS (random runs only: processes per target; with more than 0
# a finding no longer ends the target's run, which goes on collecting; default 0), TMPDIR
# (where the run's scratch folder goes; it is removed when the run ends).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
amount=${1:?runs (--smoke) or seconds per target}
shift
build=${BUILD_DIR:-build-fuzz}
workers=${FUZZ_WORKERS:-0}
parallel=${FUZZ_PARALLEL:-1}
seed=${FUZZ_SEED:-1}
findings=${FUZZ_FINDINGS:-fuzz/regressions}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVALE_FUZZ=ON -DCORVALE_SANITIZE=ON -DCORVALE_BUILD_GUI=OFF -DCORVALE_BUILD_TESTS=OFF -DCORVALE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz-targets >/dev/null
build=$(cd "$build" && pwd)
mkdir -p "$findings"
findings=$(cd "$findings" && pwd)

# Each target runs in a folder of its own in here, with its scratch folder inside (see
# FuzzSupport.h); nothing of a run outlives it.
# Each target runs as a job of its own process group, so that a stopped run can end it
# with everything it started before the folder goes.
set -m
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvale-fuzz-run.XXXXXX")
# shellcheck disable=SC2317  # called by the trap
clean_up() {
  for job in $(jobs -p); do kill -- -"$job" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT TERM HUP
export CORVALE_FUZZ_TMP=$scratch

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
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Longer inputs only slow the archive formats down without reaching new code.
options_for() {
  case "$1" in
    libarchive_*) echo "-max_len=65536" ;;
    zip_writer_fuzzer) echo "-max_len=16384" ;;
    *) echo "-max_len=16384" ;;
  esac
}

# Runs a target in its own folder, with a scratch folder of the same name on every run.
in_home() {
  local target=$1
  shift
  mkdir -p "$scratch/$target"
  (cd "$scratch/$target" && CORVALE_FUZZ_WORK=work exec "$bin/$target" "$@")
}

files_in() { find "$1" -type f | wc -l; }

status=0
replay() {
  local target=$1 inputs=("$repo"/fuzz/regressions/"$1"/*)
  [ -e "${inputs[0]}" ] || return 0
  if ! in_home "$target" -runs=1 -timeout=30 "${inputs[@]}" >"$logs/$target.replay.log" 2>&1; then
    echo "REGRESSION $target: see $logs/$target.replay.log"
    return 1
  fi
  echo "replayed $target: ${#inputs[@]} inputs"
}

fuzz_one() {
  local target=$1
  local found="$findings/$target"
  mkdir -p "$found"
  local common=(-timeout=30 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$found/")
  local before
  before=$(files_in "$found")
  local result=0
  if [ "$smoke" -eq 1 ]; then
    # A repeatable run: the seeds alone as a start, no reloading of a corpus that other
    # processes grow, no comparison tracing, whose operands include addresses that differ
    # with every start, and targets told to leave out what varies (FuzzSupport.h).
    mkdir -p "$scratch/$target/corpus"
    # shellcheck disable=SC2046
    CORVALE_FUZZ_REPEATABLE=1 in_home "$target" $(options_for "$target") -seed="$seed" -runs="$amount" -reload=0 -use_cmp=0 \
      "${common[@]}" "$scratch/$target/corpus" "$seeds/$target" >"$logs/$target.log" 2>&1 || result=$?
  elif [ "$workers" -gt 0 ]; then
    # Worker processes share the environment, so each makes its own scratch folder.
    mkdir -p "$work/$target"
    # shellcheck disable=SC2046
    "$bin/$target" $(options_for "$target") -max_total_time="$amount" "${common[@]}" \
      -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      "$work/$target" "$seeds/$target" >"$logs/$target.log" 2>&1 || result=$?
  else
    mkdir -p "$work/$target"
    # shellcheck disable=SC2046
    in_home "$target" $(options_for "$target") -max_total_time="$amount" "${common[@]}" \
      "$work/$target" "$seeds/$target" >"$logs/$target.log" 2>&1 || result=$?
  fi
  if [ "$result" -eq 0 ] && [ "$(files_in "$found")" -eq "$before" ]; then
    local line
    line=$(grep -E "^#[0-9]+.*(DONE|pulse|NEW|REDUCE)|^#[0-9]+: cov" "$logs/$target.log" | tail -1 || true)
    echo "ok $target: ${line:-see $logs/$target.log}"
  elif grep -q "corvale fuzz setup failed" "$logs/$target.log"; then
    echo "SETUP FAILED $target: see $logs/$target.log"
    return 1
  else
    echo "FINDING $target: see $logs/$target.log and $found/"
    return 1
  fi
}

for target in "${targets[@]}"; do
  replay "$target" || status=1
done

running=0
for target in "${targets[@]}"; do
  fuzz_one "$target" &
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
