#!/usr/bin/env bash
# Compares two builds of the model over the sweep of dispersion_share_sweep
# (every run ended at every step): a build without the bounds of the
# corrective advection passes and one with them, or any two builds.
#   bench/advection_limit_sweep.sh FIRST_BUILD SECOND_BUILD [steps] [work folder]
# A build's sweep that the work folder holds already (first/ or second/, with
# all-rows.txt) is used again.
# Each build's sweep runs in $SHARDS shards at once (default 3). The tables,
# per build and per kind of grid (equal cells: the grids with 10 m rows only;
# narrow rows: the rest):
#   runs          dispersion runs, those a step rule (a guard) ends, those in
#                 which a bound acted in some step, and the steps it acted in;
#   ends          every step as the end of a run: those the result's rule
#                 refuses (more than 2 % of the substance below zero), those
#                 that swing (a cell on the other side of zero than in the
#                 steps before and after), those after a stationary end whose
#                 next step changes a cell by more than 1 % of the peak;
#   identical     ends of the second build before its first bound, and how
#                 many of them hold the same bytes (c and deposits) as the
#                 first build's;
# then the last fields of both builds compared (dispersion_share_sweep
# --compare), each build's settled nik 2 fields against its nik 1 fields
# (--nik2-against-nik1), and the table of shares below zero of the second
# build (share_table.awk).
set -euo pipefail
FIRST=${1:?first build folder}
SECOND=${2:?second build folder}
STEPS=${3:-1000}
WORK=${4:-$(mktemp -d)}
SHARDS=${SHARDS:-3}
mkdir -p "$WORK"
for b in first second; do
  build=$FIRST
  [ "$b" = second ] && build=$SECOND
  # A build's sweep that is there already is used again.
  [ -s "$WORK/$b/all-rows.txt" ] && continue
  mkdir -p "$WORK/$b/fields"
  for ((k = 0; k < SHARDS; k++)); do
    "$build/bench/dispersion_share_sweep" --steps "$STEPS" --shard "$k/$SHARDS" --rows "$WORK/$b/rows$k.txt" \
      --fields "$WORK/$b/fields" --model "$build/model/zephlo32" "$WORK/$b/f$k" > "$WORK/$b/table$k.txt" &
  done
done
wait
for b in first second; do
  [ -s "$WORK/$b/all-rows.txt" ] || cat "$WORK/$b"/rows[0-9]*.txt > "$WORK/$b/all-rows.txt"
done

awk -F'\t' '
function grid(name) { return name ~ /\/10m[ \/]/ ? "equal cells" : "narrow rows" }
FNR == 1 { file++ }
{
  b = file == 1 ? "first" : "second"; g = grid($1); run = b SUBSEP $1
  if (!(run in seen)) { seen[run] = 1; runs[b, g]++; if ($12 > 0) guard[b, g]++ }
  if ($13 > 0) { if (!(run in acted)) { acted[run] = 1; runs_acted[b, g]++ } steps_acted[b, g]++ }
  ends[b, g]++; refused[b, g] += $8; swings[b, g] += $15; jumps[b, g] += $16
  if (file == 1) print_[$1 SUBSEP $2] = $14
  else {
    if ($13 > 0) bounded[$1] = 1
    if (!($1 in bounded)) { before[g]++; if (print_[$1 SUBSEP $2] == $14) same[g]++ }
  }
}
END {
  printf "%-7s %-12s %6s %6s %8s %10s %9s %9s %8s %12s\n", "build", "grids", "runs", "guard", "bounded", "steps bd.", "ends", "refused", "swing", "jump after s"
  for (i = 1; i <= 2; i++) for (j = 1; j <= 2; j++) {
    b = i == 1 ? "first" : "second"; g = j == 1 ? "equal cells" : "narrow rows"
    printf "%-7s %-12s %6d %6d %8d %10d %9d %9d %8d %12d\n", b, g, runs[b, g], guard[b, g], runs_acted[b, g], steps_acted[b, g], ends[b, g], refused[b, g], swings[b, g], jumps[b, g]
  }
  for (j = 1; j <= 2; j++) { g = j == 1 ? "equal cells" : "narrow rows"
    printf "second build, %s: %d ends before its first bound, %d of them identical to the first build\n", g, before[g], same[g] }
}' "$WORK/first/all-rows.txt" "$WORK/second/all-rows.txt" | tee "$WORK/summary.txt"
"$SECOND/bench/dispersion_share_sweep" --compare "$WORK/first/fields" "$WORK/second/fields" | tee -a "$WORK/summary.txt"
for b in first second; do
  echo "$b build:"
  "$SECOND/bench/dispersion_share_sweep" --nik2-against-nik1 "$WORK/$b/fields"
done | tee -a "$WORK/summary.txt"
grep -h "^runs:" "$WORK"/second/table*.txt
awk -F'\t' -f "$(dirname "$0")/share_table.awk" "$WORK/second/all-rows.txt" | tee -a "$WORK/summary.txt"
echo "rows, fields and tables in $WORK"
