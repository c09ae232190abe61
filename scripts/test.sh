#!/usr/bin/env bash
# Installs what is needed, builds everything under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/, and runs every test with ctest (inside a private D-Bus session when one can be started).
# Extra arguments go to ctest (for example: -L unit, -R Dispatch).
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir="$ORVANE_ROOT/build-test"
ORVANE_BUILD_TYPE=${ORVANE_BUILD_TYPE:-Debug} orvane_configure "$dir" -DORVANE_SANITIZE=ON -DORVANE_BUILD_TESTS=ON
cmake --build "$dir" -j "$ORVANE_JOBS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest_cmd=(ctest --test-dir "$dir" --output-on-failure -j "$ORVANE_JOBS" --timeout 300 "$@")
if command -v dbus-run-session >/dev/null 2>&1 && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  dbus-run-session -- "${ctest_cmd[@]}"
else
  "${ctest_cmd[@]}"
fi
