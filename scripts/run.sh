#!/usr/bin/env bash
# Sets everything up, builds, and opens the preview on the sample archive. Without a display
# the preview says so and lists the archive in the terminal instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
build=${BUILD_DIR:-build}
sample="$build/sample/Sample.zip"
if [ -x "$build/Corvale.app/bin/corvale-preview" ]; then
  exec "$build/Corvale.app/bin/corvale-preview" "$sample"
fi
exec "$build/Corvale.app/bin/corvale-cli" tree "$sample"
