#!/usr/bin/env bash
# Builds the Debian package orvane-connect_<version>_<arch>.deb with CPack's DEB generator from a tree of
# its own (optimised, no tests or benchmarks), checks that it lists every file it must hold, and leaves it
# in the build folder (default build-package/, package/ inside it). Works from a clean checkout: the tree
# is configured every time, so a folder configured otherwise before is set right.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir=${1:-$ORVANE_ROOT/build-package}
ORVANE_BUILD_TYPE=${ORVANE_BUILD_TYPE:-RelWithDebInfo} orvane_configure "$dir" \
  -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_SANITIZE=OFF
cmake --build "$dir" -j "$ORVANE_JOBS" --target OrvanePackageContents
"$ORVANE_ROOT/scripts/check-package.sh" "$dir"
