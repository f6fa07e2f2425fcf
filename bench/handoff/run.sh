#!/usr/bin/env bash
# Time from the preview's call to the destination panel on screen, with the agent not yet
# running (the bus starts it, it starts corvale, which hands the URL to the first process)
# and with it running, over the real programs of the end-to-end test.
#   bench/handoff/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${2:-10}
timings=$(mktemp)
trap 'rm -f "$timings"' EXIT
for _ in $(seq "$rounds"); do
    tests/Corvale/EndToEnd.sh "$build/Corvale.app" "$timings" > /dev/null 2>&1 || { echo "a round failed"; exit 1; }
done
summary() {
    sort -n | awk '{ v[NR] = $1 } END { printf "median %.0f ms, min %.0f ms, max %.0f ms (%d rounds)\n", v[int((NR + 1) / 2)] * 1000, v[1] * 1000, v[NR] * 1000, NR }'
}
echo "agent not running: $(cut -d' ' -f1 "$timings" | summary)"
echo "agent running:     $(cut -d' ' -f2 "$timings" | summary)"
