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
  # A private session bus with an unlocked Secret Service (gnome-keyring), so the notification and
  # keychain tests run against the real services.
  dbus-run-session -- bash -c '
    export XDG_RUNTIME_DIR=$(mktemp -d)
    if command -v gnome-keyring-daemon >/dev/null 2>&1; then
      # A keyring of its own, in the temporary folder: never the user'"'"'s.
      eval "$(printf orvane-test | XDG_DATA_HOME="$XDG_RUNTIME_DIR/data" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    fi
    status=0
    "$@" || status=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $status' orvane-tests "${ctest_cmd[@]}"
else
  "${ctest_cmd[@]}"
fi
