# One benchmark figure for bash benchmarks, as bench/support/table.ts does it: prints
# "name: figure (goal G; floor F, ratio R)" and appends "name<TAB>figure<TAB>goal<TAB>floor" to
# $MURRA_BENCH_TABLE when set. Usage: bench_row NAME FIGURE [GOAL] [FLOOR]
bench_row() {
  local name=$1 figure=$2 goal=${3:-} floor=${4:-} extra=""
  if [ -n "$goal" ]; then extra="goal $goal"; fi
  if [ -n "$floor" ]; then
    local ratio
    ratio=$(awk -v f="$figure" -v b="$floor" 'BEGIN {
      nf = split(f, a, " "); nb = split(b, c, " ");
      if (a[1] + 0 == a[1] && c[1] + 0 == c[1] && c[1] != 0 && a[2] == c[2]) printf "%.2fx", a[1] / c[1] }')
    extra="${extra:+$extra; }floor $floor${ratio:+, ratio $ratio}"
  fi
  echo "$name: $figure${extra:+ ($extra)}"
  if [ -n "${MURRA_BENCH_TABLE:-}" ]; then
    printf '%s\t%s\t%s\t%s\n' "$name" "$figure" "$goal" "$floor" >>"$MURRA_BENCH_TABLE"
  fi
}
