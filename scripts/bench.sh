#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) into build-bench/ and runs them all.
# Arguments go to every benchmark binary (for example: --benchmark_filter=CaseInsensitive).
#   scripts/bench.sh mount [ARGS...]: builds only what the mount benchmark runs (the fake cloud, the
#   application, the daemon and orvanecli) into build-bench/ and runs bench/Mount/mount-bench.sh with the
#   arguments (for example: --runs 3 --stat-files 20000; the programs users run on the drive, three runs:
#   scripts/bench.sh mount --cases workloads --runs 3); as root.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir="$ORVANE_ROOT/build-bench"
ORVANE_BUILD_TYPE=Release orvane_configure "$dir" -DORVANE_BUILD_BENCH=ON -DORVANE_BUILD_TESTS=ON
if [ "${1:-}" = mount ]; then
  shift
  cmake --build "$dir" -j "$ORVANE_JOBS" --target FakeCloudServer OrvaneConnect OrvaneDriveFS orvanecli
  ORVANE_BUILD_DIR="$dir" exec "$ORVANE_ROOT/bench/Mount/mount-bench.sh" "$@"
fi
cmake --build "$dir" -j "$ORVANE_JOBS"
for bench in $(find "$dir/bench" -type f -name "*Benchmark" -perm -u+x | sort); do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
