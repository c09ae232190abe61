#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) into build-bench/ and runs them all.
# Arguments go to every benchmark binary (for example: --benchmark_filter=CaseInsensitive).
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir="$ORVANE_ROOT/build-bench"
ORVANE_BUILD_TYPE=Release orvane_configure "$dir" -DORVANE_BUILD_BENCH=ON -DORVANE_BUILD_TESTS=ON
cmake --build "$dir" -j "$ORVANE_JOBS"
for bench in $(find "$dir/bench" -type f -name "*Benchmark" -perm -u+x | sort); do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
