#!/usr/bin/env bash
# How the factorised network grows with the case: networks of 1,089, 5,049
# and 9,999 buses (N copies of RED99 tied at their 220 kV bus, made by
# benchmarks/copies_of_red99.py), each run as a whole process on one pinned
# CPU, the sizes interleaved round after round:
#   preparation  the case read, listed, checked, numbered, assembled and
#                factorised (a faults file naming no bus of the case stops
#                the run right after it, exit status 1);
#   one fault    preparation and one single line-to-ground fault with its
#                whole report;
#   all buses    --all-buses --csv: the four fault types at every bus, the
#                fault-level table and the fault-level CSV.
# Each figure is the median of RUNS rounds, with the range; peak memory is
# the maximum resident set size.  The exponent is the slope of log(time)
# against log(buses), fitted by least squares over the three sizes.
#
#   benchmarks/network_scale.sh [RUNS] [CPU]   (defaults 5 and the last CPU)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestro="$top/build/kestro"
runs=${1:-5}
cpu=${2:-$(($(nproc) - 1))}
[ -x "$kestro" ] || { echo "build the program first (README)"; exit 1; }
[ "$runs" -ge 1 ] || { echo "RUNS must be at least 1"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies="11 51 101"
for n in $copies; do
  python3 "$top/benchmarks/copies_of_red99.py" "$n" > "$work/COPIAS$n.CCC"
done
echo "ZZZZZZ 0 0 1" > "$work/none.faults"
echo "AADC11 0 0 4" > "$work/one.faults"

# one RUN MEASURE N: appends "seconds kib" to $work/MEASURE.N
one() {
  local measure=$1 n=$2 args
  case $measure in
    preparation) args=(--faults none.faults --report prep.SAL) ;;
    fault) args=(--faults one.faults --report one.SAL) ;;
    all) args=(--all-buses --csv all.csv --report all.SAL) ;;
  esac
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" taskset -c "$cpu" "$kestro" "${args[@]}" "COPIAS$n" \
    > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -1 "$work/rss")" >> "$work/$measure.$n"
}

cd "$work"
for ((r = 1; r <= runs; r++)); do
  for measure in preparation fault all; do
    for n in $copies; do one "$measure" "$n"; done
  done
done

python3 - "$work" "$copies" <<'PY'
import math, sys
work, copies = sys.argv[1], sys.argv[2].split()
buses = {n: int(open(f"{work}/COPIAS{n}.CCC").read().splitlines()[3][:6]) for n in copies}
names = {"preparation": "preparation", "fault": "one fault", "all": "all buses"}
print(f"{'':12} {'buses':>6} {'median s':>9} {'range s':>15} {'peak MiB':>9}")
for m in ("preparation", "fault", "all"):
    xs, ys = [], []
    for n in copies:
        rows = [tuple(map(int, l.split())) for l in open(f"{work}/{m}.{n}")]
        t = sorted(r[0] / 1e6 for r in rows)
        rss = max(r[1] for r in rows) / 1024
        med = t[len(t) // 2]
        print(f"{names[m]:12} {buses[n]:6d} {med:9.3f} {t[0]:7.3f}-{t[-1]:7.3f} {rss:9.1f}")
        xs.append(math.log(buses[n])); ys.append(math.log(med))
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    print(f"{names[m]:12} time ~ buses^{slope:.2f}")
PY
