#!/usr/bin/env bash
# Builds the Debian package orvane-connect_<version>_<arch>.deb with CPack's DEB generator, checks
# that it lists every file it must hold, and leaves it in the build folder (default build-package/).
# Usage: scripts/package.sh [BUILD_DIR]     (an existing build folder is reused as it is configured)
set -euo pipefail
source "$(dirname "$0")/env.sh"
dir=${1:-$ORVANE_ROOT/build-package}
if [ ! -f "$dir/CPackConfig.cmake" ]; then
  ORVANE_BUILD_TYPE=${ORVANE_BUILD_TYPE:-RelWithDebInfo} orvane_configure "$dir" -DORVANE_BUILD_TESTS=OFF
fi
cmake --build "$dir" -j "$ORVANE_JOBS" --target OrvanePackageContents
"$ORVANE_ROOT/scripts/check-package.sh" "$dir"
