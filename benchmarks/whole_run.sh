#!/usr/bin/env bash
# Whole-process figures for a scripted run of 100 faults (every bus of the
# 25-bus example RED25, all four fault types) through build/kestro:
# wall time and peak memory (median of RUNS runs), beside the time of copying
# the same report's bytes (cat) and of the process start alone (the name of a
# missing case).
#
#   benchmarks/whole_run.sh [RUNS]        (default 11; run from anywhere)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestro="$top/build/kestro"
runs=${1:-11}
[ -x "$kestro" ] || { echo "build the program first (README)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/examples/RED25.CCC" "$work/"
buses="GEN1 AT1 MT6 NODO1 NODO2 NODO3 NODO4 MT7 NODO5 NODO6 NODO7 NODO8 AT2 AT3 AT4 AT5 GEN2 GEN3 GEN4 GEN5 MT1 MT2 MT3 MT4 MT5"
{
  printf 'RED25\ns\ns\ns\ns\n'
  first=1
  for b in $buses; do
    for t in 1 2 3 4; do
      [ $first -eq 1 ] || printf 's\n'
      first=0
      printf '%s\n0\n0.01\n%s\n' "$b" "$t"
    done
  done
  printf 'n\n'
} > "$work/answers"
printf 'NOEXISTE\n\n' > "$work/missing"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }


cd "$work"
"$kestro" < answers > /dev/null
report_bytes=$(stat -c %s RED25.SAL)
cp RED25.SAL report.copy

# Each command is timed in a block of its own, after two warm-up runs, as a
# benchmark of whole commands does: every run then meets the same warm
# caches instead of those that the command before it left.
time_runs() {  # time_runs NAME COMMAND...: microseconds of each run into array NAME
  local -n into=$1
  shift
  local t0 t1 i
  into=()
  for i in 1 2; do "$@" > /dev/null; done
  for i in $(seq "$runs"); do
    t0=${EPOCHREALTIME/[.,]/}
    "$@" > /dev/null
    t1=${EPOCHREALTIME/[.,]/}
    into+=($((t1 - t0)))
  done
}
run_kestro() { "$kestro" < "$1"; }
full=(); start=(); copy=(); rss=()
time_runs full run_kestro answers
time_runs start run_kestro missing
time_runs copy cat report.copy
for _ in $(seq "$runs"); do
  rss+=("$(/usr/bin/time -f %M "$kestro" < answers 2>&1 >/dev/null | tail -n 1)")
done
m_full=$(printf '%s\n' "${full[@]}" | median)
m_start=$(printf '%s\n' "${start[@]}" | median)
m_copy=$(printf '%s\n' "${copy[@]}" | median)
m_rss=$(printf '%s\n' "${rss[@]}" | median)

echo "report: $report_bytes bytes, $runs runs, medians:"
echo "  whole run, 100 faults:     ${m_full} us, peak memory ${m_rss} KiB"
echo "  process start alone:       ${m_start} us"
echo "  copying the report (cat):  ${m_copy} us"
awk -v f="$m_full" -v s="$m_start" -v c="$m_copy" 'BEGIN {
  printf "  ratio whole / (start + copy) = %.2f\n", f / (s + c);
  printf "  ratio whole / start          = %.2f\n", f / s }'
