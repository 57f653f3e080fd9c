# The table of shares below zero from the rows of dispersion_share_sweep
# (--rows): per kind of end the number, the largest and the smallest share
# (the larger of air and deposits), and how many the old rule (a cell below
# -1/1000 of the field's largest value) and the new one refuse.
#   awk -F'\t' -f bench/share_table.awk ROWS...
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
}