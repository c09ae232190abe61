#!/usr/bin/env bash
# Builds the project (no sanitizers) with its tests into build/, or into the folder given (CI builds it in
# a clean folder of its own).
# Usage: scripts/build.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir=${1:-$ORVANE_ROOT/build}
orvane_configure "$dir" -DORVANE_BUILD_TESTS=ON
cmake --build "$dir" -j "$ORVANE_JOBS"
