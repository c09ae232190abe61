#!/usr/bin/env bash
# Builds the daemon, the engines and the IPC layer with clang's lock analysis as the only error, into
# build-locks/: a check build, nothing from it runs. It fails when state marked GUARDED_BY is touched
# without its lock, or a REQUIRES function is called without it. Extra arguments go to cmake --build.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir="$ORVANE_ROOT/build-locks"
ORVANE_BUILD_TYPE=Debug orvane_configure "$dir" -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
  -DORVANE_THREAD_SAFETY_ANALYSIS=ON -DORVANE_BUILD_TESTS=OFF
cmake --build "$dir" -j "$ORVANE_JOBS" --target OrvaneDriveFS CQRSKit OrvaneLocking OrvaneUpload OrvaneIPC "$@"
echo "Lock analysis: no finding"
