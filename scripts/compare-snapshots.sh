#!/usr/bin/env bash
# Compares two folders of kv_panel_snapshots pictures pixel for pixel (ImageMagick
# compare, absolute error count) and fails when any picture differs or is missing.
#
#   bash scripts/compare-snapshots.sh BEFORE_DIR AFTER_DIR
set -euo pipefail
before=$1 after=$2
status=0 count=0
for a in "$before"/*.png; do
  name=$(basename "$a")
  b=$after/$name
  count=$((count + 1))
  if [[ ! -f $b ]]; then
    echo "missing: $name"
    status=1
    continue
  fi
  if [[ $(identify -format '%wx%h' "$a") != $(identify -format '%wx%h' "$b") ]]; then
    echo "size differs: $name ($(identify -format '%wx%h' "$a") / $(identify -format '%wx%h' "$b"))"
    status=1
    continue
  fi
  differing=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
  if [[ $differing != 0 ]]; then
    echo "differs: $name ($differing pixels)"
    status=1
  fi
done
extra=$(comm -13 <(cd "$before" && ls *.png | sort) <(cd "$after" && ls *.png | sort) | wc -l)
((extra == 0)) || { echo "$extra pictures only in $after"; status=1; }
echo "$count pictures compared: $([[ $status == 0 ]] && echo 'all identical' || echo 'DIFFERENCES')"
exit $status
