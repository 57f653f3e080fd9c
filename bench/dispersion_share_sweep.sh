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
awk -F'\t' '
function add(k, s, o, n) {
  ends[k]++; old[k] += o; neu[k] += n; if (!(k in hi) || s > hi[k]) hi[k] = s; if (!(k in lo) || s < lo[k]) lo[k] = s
  if (o == 0 && n == 1) newly[k]++
}
{ s = $4 > $5 ? $4 : $5; add($3, s, $7, $8); if ($11 == $2 && $12 == 0) add("criterion s", s, $7, $8) }
END {
  printf "%-12s %9s %10s %10s %12s %12s %14s\n", "end", "ends", "largest", "smallest", "old refuses", "new refuses", "only new refuses"
  n = split("sound,after swing,transient,swinging,growing,criterion s", order, ",")
  for (i = 1; i <= n; i++) { k = order[i]; if (k in ends)
    printf "%-12s %9d %10.4g %10.4g %12d %12d %14d\n", k, ends[k], hi[k], lo[k], old[k], neu[k], newly[k] }
}' "$WORK"/rows?.txt
echo "rows and tables in $WORK"
