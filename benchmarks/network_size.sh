#!/usr/bin/env bash
# How a run grows with the network: the whole process of a scripted run of
# 100 faults (25 buses x the four fault types) on the 25-bus example RED25
# (50 elements) and on a 99-bus network of 300 elements (the example RED99
# with its lines built again in parallel: a second circuit for each, a third
# for the first ones), then the
# micro-benchmarks of the inversion, the matrix listing and one fault at
# n = 25, 50 and 99.
#
# The two whole runs alternate, run after run, on one pinned CPU, so that
# both meet the same state of the machine; each figure is the median of
# RUNS runs.  Peak memory is the maximum resident set size of the process.
#
#   benchmarks/network_size.sh [RUNS] [CPU]   (defaults 11 and the last CPU)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestro="$top/build/kestro"
bench="$top/build/kestro_bench"
runs=${1:-11}
cpu=${2:-$(($(nproc) - 1))}
[ -x "$kestro" ] || { echo "build the program first (README)"; exit 1; }
[ "$runs" -ge 1 ] || { echo "RUNS must be at least 1"; exit 1; }
pin() { taskset -c "$cpu" "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/examples/RED25.CCC" "$work/"

# RED300: RED99 with further circuits up to 300 elements.  A further
# circuit is a copy of a line's record, written after the line records.
awk -v want=300 '
  NR == 4 { nb = $1; nl = $2; nt = $3; ng = $4; extra = want - nl - nt - ng
            printf "%6d%6d%6d%6d%6d%s\n", nb, nl + extra, nt, ng, $5, substr($0, 31); next }
  NR == 5 { print; next }
  NR > 5 && NR <= 5 + nl { line[NR - 5] = $0; print; next }
  NR == 6 + nl { for (i = 0; i < extra; i++) print line[i % nl + 1]; print; next }
  { print }' "$top/examples/RED99.CCC" > "$work/RED300.CCC"
sed -i '1s/.*/RED DE 99 BARRAS Y 300 ELEMENTOS (RED99 CON LINEAS EN DOBLE CIRCUITO)/' "$work/RED300.CCC"

hundred_faults() {  # hundred_faults CASE BUS... : the answers of 100 faults
  local name=$1 first=1 b t
  shift
  printf '%s\ns\ns\ns\ns\n' "$name"
  for b in "$@"; do
    for t in 1 2 3 4; do
      [ $first -eq 1 ] || printf 's\n'
      first=0
      printf '%s\n0\n0.01\n%s\n' "$b" "$t"
    done
  done
  printf 'n\n'
}
hundred_faults RED25 GEN1 AT1 MT6 NODO1 NODO2 NODO3 NODO4 MT7 NODO5 NODO6 NODO7 NODO8 \
  AT2 AT3 AT4 AT5 GEN2 GEN3 GEN4 GEN5 MT1 MT2 MT3 MT4 MT5 > "$work/answers25"
hundred_faults RED300 GEN1 GEN4 T01 T04 T07 T10 T13 SA1 SA4 SA8 SB2 SB5 SC1 SC4 \
  DA01 DA05 DA14 DA23 DA28 DB03 DB10 DB20 DC01 DC06 DC14 > "$work/answers99"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

cd "$work"
for a in answers25 answers99; do
  pin "$kestro" < "$a" > /dev/null
  pin "$kestro" < "$a" > /dev/null
done
grep -q "FIN DEL CASO" RED300.SAL || { echo "the 99-bus run did not finish"; exit 1; }
bytes25=$(stat -c %s RED25.SAL)
bytes99=$(stat -c %s RED300.SAL)

t25=(); t99=(); m25=(); m99=()
one_run() {  # one_run ANSWERS: microseconds of one whole run
  local t0 t1
  t0=${EPOCHREALTIME/[.,]/}
  pin "$kestro" < "$1" > /dev/null
  t1=${EPOCHREALTIME/[.,]/}
  echo $((t1 - t0))
}
peak() { pin /usr/bin/time -f %M "$kestro" < "$1" 2>&1 >/dev/null | tail -n 1; }
for i in $(seq "$runs"); do
  # Alternate which of the two goes first.
  if [ $((i % 2)) -eq 1 ]; then
    t25+=("$(one_run answers25)"); t99+=("$(one_run answers99)")
  else
    t99+=("$(one_run answers99)"); t25+=("$(one_run answers25)")
  fi
  m25+=("$(peak answers25)"); m99+=("$(peak answers99)")
done
med25=$(printf '%s\n' "${t25[@]}" | median)
med99=$(printf '%s\n' "${t99[@]}" | median)
rss25=$(printf '%s\n' "${m25[@]}" | median)
rss99=$(printf '%s\n' "${m99[@]}" | median)

echo "whole process, 100 faults, CPU $cpu, median of $runs interleaved runs:"
printf '  %-34s %8s us  peak %6s KiB  report %8s bytes\n' \
  "25 buses, 50 elements (RED25)" "$med25" "$rss25" "$bytes25" \
  "99 buses, 300 elements (RED300)" "$med99" "$rss99" "$bytes99"
awk -v a="$med25" -v b="$med99" 'BEGIN { printf "  ratio 99 / 25 = %.2f\n", b / a }'

if [ -x "$bench" ]; then
  echo "inversion, matrix listing and one fault (median of $runs repetitions):"
  pin "$bench" --benchmark_filter='BM_(InvertMatrix|MatrixListing|OneFault|FaultReport)/' \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ { sub(/_median/, "", $1); printf "  %-26s %10s %s\n", $1, $2, $3 }'
fi
