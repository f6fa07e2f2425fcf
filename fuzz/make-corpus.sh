#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into OUTPUT (one folder per target), from the
# test builders; nothing is downloaded.
#   fuzz/make-corpus.sh BUILD-DIR OUTPUT
set -euo pipefail
build=${1:?build folder with the fuzz targets}
output=${2:?output folder}
rm -rf "$output"
mkdir -p "$output"
# Some of libarchive's own writers (used only to make seeds) trip ASan's string checks and
# leak a few bytes; neither says anything about our code.
ASAN_OPTIONS=replace_str=0:detect_leaks=0 "$build/fuzz/corvale-fuzz-corpus" "$output" 2>/dev/null
# Seeds written by hand for the targets whose inputs are text rather than archives.
for folder in "$(dirname "$0")"/seeds/*/; do
  mkdir -p "$output/$(basename "$folder")"
  cp "$folder"* "$output/$(basename "$folder")/"
done
