#!/bin/sh
# How often a build whose long double is the 64-bit double (as with MSVC)
# prints a report other than the x87 80-bit build's: builds build-ld64/ with
# g++ -mlong-double-64 and runs RUNS random cases through it and through
# build/kestro (benchmarks/random_runs.py; build the release preset first).
#
#   benchmarks/long_double_64.sh [RUNS] [SEED]     (default 200 runs, seed 1)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$top/build/kestro" ] || { echo "build the program first (README)"; exit 1; }
cmake -S "$top" -B "$top/build-ld64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS=-mlong-double-64 \
  -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$top/build-ld64" --target kestro > /dev/null
# The flag changes the calling convention of every function that takes a
# long double: the program may call none in a library built without it.
if nm -D --undefined-only "$top/build-ld64/kestro" | grep -E ' (sqrtl|fabsl|hypotl|atan2l|sinl|cosl|sincosl|nearbyintl|strtold)(@|$)|_ZSt8to_charsPcS_e'; then
  echo "the program calls a library function that takes a long double"
  exit 1
fi
exec "$top/benchmarks/random_runs.py" "$top/build/kestro" "$top/build-ld64/kestro" \
  --runs "${1:-200}" --seed "${2:-1}"
