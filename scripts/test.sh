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
# Leaks inside system libraries (GLib type registrations, JavaScriptCore, fontconfig) are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ORVANE_ROOT/scripts/lsan.supp:print_suppressions=0}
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
    # Say which keychain backend the tests get; a missing Secret Service is not a failure (the file
    # keychain serves then).
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
      echo "Keychain backend for the tests: Secret Service (gnome-keyring)"
    else
      echo "Keychain backend for the tests: file keychain (no Secret Service could be started)"
    fi
    status=0
    "$@" || status=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $status' orvane-tests "${ctest_cmd[@]}"
else
  echo "Keychain backend for the tests: whatever the current session offers (no private session bus)"
  "${ctest_cmd[@]}"
fi
