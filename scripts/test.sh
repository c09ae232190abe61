#!/usr/bin/env bash
# Installs what is needed, builds everything under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/, and runs every test with ctest (inside a private D-Bus session when one can be started).
# Extra arguments go to ctest (for example: -L unit, -R Dispatch).
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir="$ORVANE_ROOT/build-test"
# Line tables only (-g1): the sanitizers' reports keep their files and lines, and objects are about a
# third smaller than with full debug information. The objects and the linked programs and libraries keep
# that debug information compressed (-gz; the reports still name files and lines): uncompressed, the
# objects alone took over 7 GB and the test programs filled the disk.
link_flags=-Wl,--compress-debug-sections=zlib
ORVANE_BUILD_TYPE=${ORVANE_BUILD_TYPE:-Debug} orvane_configure "$dir" -DORVANE_SANITIZE=ON -DORVANE_BUILD_TESTS=ON \
  -DCMAKE_C_FLAGS_DEBUG="-g1 -gz=zlib" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz=zlib" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" -DCMAKE_MODULE_LINKER_FLAGS="$link_flags"
cmake --build "$dir" -j "$ORVANE_JOBS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The leak check skips only what scripts/lsan.supp names, each entry with its reason.
# Programs the tests start check for updates only on this machine (nothing listens there).
export ORVANE_UPDATE_FEED_URL=${ORVANE_UPDATE_FEED_URL:-https://127.0.0.1:9/appcast.xml}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ORVANE_ROOT/scripts/lsan.supp:print_suppressions=0}
# The tests of the product's processes share a pool of slots the configure step writes (see
# orvane_process_test_properties): at most that many of them run at once.
ctest_cmd=(ctest --test-dir "$dir" --output-on-failure -j "$ORVANE_JOBS" --timeout 300
  --resource-spec-file "$dir/orvane-test-resources.json" "$@")
if command -v dbus-run-session >/dev/null 2>&1 && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # A private session bus with an unlocked Secret Service (gnome-keyring), so the notification and
  # keychain tests run against the real services.
  dbus-run-session -- bash -c '
    export XDG_RUNTIME_DIR=$(mktemp -d)
    if command -v gnome-keyring-daemon >/dev/null 2>&1; then
      # A keyring of its own, in the temporary folder: never the user'"'"'s.
      eval "$(printf orvane-test | XDG_DATA_HOME="$XDG_RUNTIME_DIR/data" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    fi
    # The keyring registers its bus name a moment after it forked: wait for it (at most 10 s). The tests
    # are meant to run against the real Secret Service; when it cannot be started the run fails here
    # instead of quietly testing only the file keychain.
    secrets_up=no
    for _ in $(seq 1 50); do
      if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
           org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
        secrets_up=yes
        break
      fi
      sleep 0.2
    done
    if [ "$secrets_up" != yes ]; then
      echo "The private Secret Service (gnome-keyring) could not be started: the keychain tests need it." >&2
      rm -rf "$XDG_RUNTIME_DIR"
      exit 1
    fi
    echo "Keychain backend for the tests: Secret Service (gnome-keyring)"
    export ORVANE_TEST_SECRET_SERVICE=required
    status=0
    "$@" || status=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $status' orvane-tests "${ctest_cmd[@]}"
else
  echo "Keychain backend for the tests: whatever the current session offers (no private session bus)"
  "${ctest_cmd[@]}"
fi
