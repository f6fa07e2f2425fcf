#!/usr/bin/env bash
# Every text the sources hand to the translation system is in each catalogue, translated; and
# no catalogue keeps a text that the sources no longer say. lupdate updates a copy of each
# catalogue from the sources as the developer's update_translations would: a text it adds
# comes in unfinished, one it no longer finds goes vanished.
#   CatalogueCoverage.sh LUPDATE SOURCE_DIR SOURCE_LIST WORK_DIR CATALOGUE...
set -euo pipefail
lupdate=$1 source_dir=$2 source_list=$3 work=$4
shift 4
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
failed=0
for catalogue in "$@"; do
  copy="$work/$(basename "$catalogue")"
  cp "$catalogue" "$copy"
  (cd "$source_dir" && "$lupdate" -silent -locations none -I "$source_dir" "@$source_list" -ts "$copy")
  # Each message is one <message> … </message> block; report the source of every one whose
  # translation is missing, unfinished or stale.
  problems=$(awk '
    /<context>/ { context = "" }
    /<name>/ { n = $0; sub(/.*<name>/, "", n); sub(/<\/name>.*/, "", n); context = n }
    /<message/ { source = ""; state = "" }
    /<source>/ { s = $0; sub(/.*<source>/, "", s); sub(/<\/source>.*/, "", s); source = s }
    /<translation/ {
      if ($0 ~ /type="unfinished"/) state = "untranslated"
      else if ($0 ~ /type="(vanished|obsolete)"/) state = "no longer in the sources"
      else if ($0 ~ /<translation\/>/ || $0 ~ /<translation><\/translation>/) state = "empty"
    }
    /<\/message>/ { if (state != "") print "  " state ": [" context "] " source }
  ' "$copy")
  if [ -n "$problems" ]; then
    echo "$(basename "$catalogue") does not match the sources (run: cmake --build BUILD --target update_translations, then translate):"
    echo "$problems"
    failed=1
  fi
done
exit $failed
