#!/usr/bin/env bash
# Builds the project (no sanitizers) into build/.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
orvane_configure "$ORVANE_ROOT/build" -DORVANE_BUILD_TESTS=ON
cmake --build "$ORVANE_ROOT/build" -j "$ORVANE_JOBS"
