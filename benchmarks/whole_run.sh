#!/usr/bin/env bash
# Whole-process figures of kestro's runs, each timed side by side with
#   legacy  the same report records written through the legacy
#           edit-descriptor runtime (libf2c): build/kestro_report_trace logs
#           every record kestro sends to the report, layout and items, and
#           build/kestro_legacy_replay writes them again through libf2c (the
#           bytes are checked equal to kestro's report before timing);
#   floor   a C program that starts and writes the same number of bytes to
#           a new file in blocks of 256 KiB (build/kestro_floor_writer);
#   start   the same C program started alone, and a C++ program that loads
#           the shared C++ runtime and does nothing (build/kestro_cxx_start).
# The runs: a scripted dialogue of 100 faults on the 25-bus example RED25
# (every bus, all four fault types) and on the 99-bus example RED99 (100
# faults spread over its buses), and the batch study --all-buses --csv of
# each (four fault types at every bus: report, table and CSV), whose floor
# writes the report's and the CSV's bytes.  The study formats its CSV on
# worker threads where it may run on several processors: it and its floor
# run on STUDY_CPUS (default: CPU and the six before it), the dialogue runs
# on CPU alone.
# The runs are interleaved (kestro, legacy, floor, start, kestro, ...) on one
# processor (taskset), each after the outputs of the run before were deleted,
# so that every command writes new files and meets the same machine state;
# the figures are the median and range of ROUNDS rounds, and the ratios the
# median of the per-round ratios.  Peak memory comes from /usr/bin/time.
#
#   benchmarks/whole_run.sh [ROUNDS [CPU [STUDY_CPUS]]]
#       (default 21 rounds, the last CPU)
#
# KESTRO=path times another kestro build; KESTRO_BASELINE=path adds an older
# build to every round, for a before/after comparison of two builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
kestro=${KESTRO:-$build/kestro}
baseline=${KESTRO_BASELINE:-}
trace="$build/kestro_report_trace"
replay="$build/kestro_legacy_replay"
floor="$build/kestro_floor_writer"
cxx_start="$build/kestro_cxx_start"
pairs=${1:-21}
cpu=${2:-$(($(nproc) - 1))}
study_cpus=${3:-$((cpu >= 6 ? cpu - 6 : 0))-$cpu}
for p in "$kestro" "$trace" "$replay" "$floor" "$cxx_start" ${baseline:+"$baseline"}; do
  [ -x "$p" ] || { echo "missing $p: build the release preset first (README)"; exit 1; }
done
[ "$pairs" -ge 1 ] || { echo "ROUNDS must be at least 1"; exit 1; }
if [ -z "${KESTRO_WHOLE_RUN_PINNED:-}" ]; then
  KESTRO_WHOLE_RUN_PINNED=1 exec taskset -c "$cpu" bash "$0" "$pairs" "$cpu" "$study_cpus"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/examples/RED25.CCC" "$top/examples/RED99.CCC" "$work/"
cd "$work"

# answers CASE BUS... : the confirmations of the case, then one fault at
# each bus given (types 1 to 4 in turn), with no fault impedance but X 0.01.
answers() {
  local name=$1 first=1 t=0 b
  shift
  printf '%s\ns\ns\ns\ns\n' "$name"
  for b in "$@"; do
    [ $first -eq 1 ] || printf 's\n'
    first=0
    printf '%s\n0\n0.01\n%s\n' "$b" $((t % 4 + 1))
    t=$((t + 1))
  done
  printf 'n\n'
}
buses25="GEN1 AT1 MT6 NODO1 NODO2 NODO3 NODO4 MT7 NODO5 NODO6 NODO7 NODO8 AT2 AT3 AT4 AT5 GEN2 GEN3 GEN4 GEN5 MT1 MT2 MT3 MT4 MT5"
list25=""
for b in $buses25; do list25="$list25 $b $b $b $b"; done
# shellcheck disable=SC2086
answers RED25 $list25 > ans25
# The names of RED99's buses, from the first voltage table of a short run.
printf 'RED99\ns\ns\ns\ns\nDA14\n0\n0\n1\nn\n' | "$kestro" > /dev/null
mapfile -t names99 < <(awk '/TENSIONES SECUENCIALES DE BARRA/ {t = 1; next}
  t && /^    -----/ {if (++rules == 2) exit; next}
  t && rules == 1 {print substr($0, 7, 6)}' RED99.SAL | sed 's/ *$//')
[ "${#names99[@]}" -eq 99 ] || { echo "could not list the buses of RED99"; exit 1; }
answers RED99 "${names99[@]}" "${names99[0]}" > ans99

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
range() { sort -n | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo "-" hi}'; }

# The report of each case, its log and the legacy runtime's copy of it.
for c in 25 99; do
  "$kestro" < "ans$c" > /dev/null
  mv "RED$c.SAL" "kestro$c.SAL"
  KESTRO_TRACE="log$c" "$trace" < "ans$c" > /dev/null
  cmp -s "RED$c.SAL" "kestro$c.SAL" || { echo "the logging build wrote another RED$c report"; exit 1; }
  "$replay" "log$c" "legacy$c.SAL"
  cmp -s "legacy$c.SAL" "kestro$c.SAL" || { echo "the legacy runtime wrote another RED$c report"; exit 1; }
  rm -f "RED$c.SAL" "legacy$c.SAL"
done
bytes25=$(stat -c %s kestro25.SAL)
bytes99=$(stat -c %s kestro99.SAL)
# The report and the CSV of each batch study.
"$kestro" --all-buses --csv study.csv RED25 > /dev/null
study_sal25=$(stat -c %s RED25.SAL)
study_csv25=$(stat -c %s study.csv)
"$kestro" --all-buses --csv study.csv RED99 > /dev/null
study_sal99=$(stat -c %s RED99.SAL)
study_csv99=$(stat -c %s study.csv)
rm -f RED25.SAL RED99.SAL study.csv

# timed NAME INPUT COMMAND...: one run with its standard input from the
# file INPUT, the new file removed first; its microseconds appended to the
# array NAME.
timed() {
  local -n into=$1
  local input=$2
  shift 2
  rm -f RED25.SAL RED99.SAL RED25.SAL~ RED99.SAL~ legacy.SAL floor.out floor.csv study.csv
  # The clock is read in this shell, without a subshell: only the command's
  # own fork, run and wait fall between the two readings.
  local t0 t1
  t0=${EPOCHREALTIME/[.,]/}
  "$@" < "$input" > /dev/null
  t1=${EPOCHREALTIME/[.,]/}
  into+=($((10#$t1 - 10#$t0)))
}
k25=(); l25=(); f25=(); cs=(); xs=(); b25=(); k99=(); l99=(); f99=(); b99=()
a25=(); g25=(); a99=(); g99=(); c25=(); c99=()
reset() {
  k25=(); l25=(); f25=(); cs=(); xs=(); b25=(); k99=(); l99=(); f99=(); b99=()
  a25=(); g25=(); a99=(); g99=(); c25=(); c99=()
}
round() {
  timed a25 /dev/null taskset -c "$study_cpus" "$kestro" --all-buses --csv study.csv RED25
  timed g25 /dev/null taskset -c "$study_cpus" "$floor" "$study_sal25" floor.out "$study_csv25" floor.csv
  [ -z "$baseline" ] || timed c25 /dev/null taskset -c "$study_cpus" "$baseline" --all-buses --csv study.csv RED25
  timed a99 /dev/null taskset -c "$study_cpus" "$kestro" --all-buses --csv study.csv RED99
  timed g99 /dev/null taskset -c "$study_cpus" "$floor" "$study_sal99" floor.out "$study_csv99" floor.csv
  [ -z "$baseline" ] || timed c99 /dev/null taskset -c "$study_cpus" "$baseline" --all-buses --csv study.csv RED99
  # The studies leave 100 MB of files to the system: a pause, untimed, before
  # the short runs, so that freeing them does not fall into their timings.
  rm -f RED25.SAL RED99.SAL study.csv floor.out floor.csv
  sleep 0.2
  "$cxx_start"
  # With a baseline, every other round times it first: neither build always
  # meets the machine just after the pause.
  parity=$((1 - parity))
  [ -z "$baseline" ] || [ "$parity" -eq 0 ] || timed b25 ans25 "$baseline"
  timed k25 ans25 "$kestro"
  timed l25 /dev/null "$replay" log25 legacy.SAL
  timed f25 /dev/null "$floor" "$bytes25" floor.out
  timed cs /dev/null "$floor" 0 floor.out
  timed xs /dev/null "$cxx_start"
  [ -z "$baseline" ] || [ "$parity" -eq 1 ] || timed b25 ans25 "$baseline"
  [ -z "$baseline" ] || [ "$parity" -eq 0 ] || timed b99 ans99 "$baseline"
  timed k99 ans99 "$kestro"
  timed l99 /dev/null "$replay" log99 legacy.SAL
  timed f99 /dev/null "$floor" "$bytes99" floor.out
  [ -z "$baseline" ] || [ "$parity" -eq 1 ] || timed b99 ans99 "$baseline"
}
parity=0
# Two rounds to warm the caches, not counted.
round
round
reset
for _ in $(seq "$pairs"); do round; done

rss25=(); rss99=(); rssa25=(); rssa99=()
for _ in 1 2 3 4 5; do
  rm -f RED25.SAL RED99.SAL RED25.SAL~ RED99.SAL~ study.csv
  rss25+=("$(/usr/bin/time -f %M "$kestro" < ans25 2>&1 > /dev/null | tail -n 1)")
  rss99+=("$(/usr/bin/time -f %M "$kestro" < ans99 2>&1 > /dev/null | tail -n 1)")
  rm -f RED25.SAL RED99.SAL RED25.SAL~ RED99.SAL~
  rssa25+=("$(/usr/bin/time -f %M "$kestro" --all-buses --csv study.csv RED25 2>&1 > /dev/null | tail -n 1)")
  rm -f study.csv
  rssa99+=("$(/usr/bin/time -f %M "$kestro" --all-buses --csv study.csv RED99 2>&1 > /dev/null | tail -n 1)")
done

show() {  # show LABEL ARRAY
  local -n a=$2
  printf '  %-40s %8s us  (range %s)\n' "$1" "$(printf '%s\n' "${a[@]}" | median)" \
    "$(printf '%s\n' "${a[@]}" | range)"
}
ratio() {  # ratio LABEL NUMERATOR DENOMINATOR: the median of the per-round ratios
  local -n n=$2 d=$3
  local i out=()
  for i in "${!n[@]}"; do
    out+=("$(awk -v a="${n[$i]}" -v b="${d[$i]}" 'BEGIN {printf "%.2f", a / b}')")
  done
  printf '  %-40s %8s   (range %s)\n' "$1" "$(printf '%s\n' "${out[@]}" | median)" \
    "$(printf '%s\n' "${out[@]}" | range)"
}
memory() {  # memory ARRAY: the median peak resident set
  local -n m=$1
  echo "  peak memory: $(printf '%s\n' "${m[@]}" | median) KiB (target < 8192)"
}

echo "pinned to CPU $cpu, $pairs interleaved rounds, medians:"
show "start of a C program" cs
show "start of a C++ program (shared runtime)" xs
# dialogue_figures CASE BYTES FLOOR_TARGET KESTRO LEGACY FLOOR BASELINE MEMORY
dialogue_figures() {
  echo "$1, 100 faults, report of $2 bytes:"
  show "kestro" "$4"
  show "legacy runtime (libf2c replay)" "$5"
  show "floor (C, 256 KiB writes)" "$6"
  [ -z "$baseline" ] || show "baseline kestro" "$7"
  ratio "legacy / kestro (target >= 8)" "$5" "$4"
  ratio "kestro / floor (target <= $3)" "$4" "$6"
  ratio "kestro / start of a C program" "$4" cs
  [ -z "$baseline" ] || ratio "baseline / kestro" "$7" "$4"
  memory "$8"
}
# study_figures CASE REPORT_BYTES CSV_BYTES KESTRO FLOOR BASELINE MEMORY
study_figures() {
  echo "$1 --all-buses --csv, report of $2 and CSV of $3 bytes:"
  show "kestro" "$4"
  show "floor (C, both files, 256 KiB writes)" "$5"
  ratio "kestro / floor (target <= 3)" "$4" "$5"
  [ -z "$baseline" ] || show "baseline kestro" "$6"
  [ -z "$baseline" ] || ratio "baseline / kestro" "$6" "$4"
  memory "$7"
}
dialogue_figures RED25 "$bytes25" 3 k25 l25 f25 b25 rss25
dialogue_figures RED99 "$bytes99" 4 k99 l99 f99 b99 rss99
echo "the studies below on CPUs $study_cpus, kestro and its floor both started through taskset:"
study_figures RED25 "$study_sal25" "$study_csv25" a25 g25 c25 rssa25
study_figures RED99 "$study_sal99" "$study_csv99" a99 g99 c99 rssa99
