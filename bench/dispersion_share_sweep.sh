#!/usr/bin/env bash
# Runs dispersion_share_sweep in three shards at once and totals their ends:
# per kind of end the number, the largest and the smallest share below zero
# (the larger of air and deposits), and how many the old rule (a cell below
# -1/1000 of the field's largest value) and the new one refuse.
#   bench/dispersion_share_sweep.sh [build folder] [steps] [work folder]
set -euo pipefail
BUILD=${1:-build}
STEPS=${2:-1000}
WORK=${3:-$(mktemp -d)}
mkdir -p "$WORK"
for k in 0 1 2; do
  "$BUILD/bench/dispersion_share_sweep" --steps "$STEPS" --shard "$k/3" --rows "$WORK/rows$k.txt" "$WORK/f$k" \
    > "$WORK/table$k.txt" &
done
wait
grep -h "^runs:" "$WORK"/table?.txt
grep -h "^verify\|^verified\|^  " "$WORK"/table?.txt || true
awk -F'\t' -f "$(dirname "$0")/share_table.awk" "$WORK"/rows?.txt
echo "rows and tables in $WORK"
