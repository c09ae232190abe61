#!/usr/bin/env bash
# Runs one test program in a desktop session of its own, so that tests which start the product's processes
# can run beside each other: a private D-Bus session bus (notification services, settings portals and
# names claimed by one test never meet another's), an unlocked keyring of its own on that bus (the
# product's cipher keys and tokens of one test never replace another's), a runtime folder of its own, and
# with --display an X server of its own. The X server picks a free display number itself (-displayfd: it
# takes the number's lock file atomically), which xvfb-run -a does not do safely when two start at once.
# Without --display the program runs without a display, whatever display the caller has.
# The exit status is the program's. A program asked only for its list of tests (GoogleTest's discovery)
# runs as it is.
# Usage: test-session.sh [--display] [--] PROGRAM [ARGUMENTS...]
set -euo pipefail
display=no
while [ $# -gt 0 ]; do
  case $1 in
    --display) display=yes; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: test-session.sh [--display] [--] PROGRAM [ARGUMENTS...]" >&2; exit 2; }
for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done

if [ -z "${ORVANE_TEST_SESSION_INSIDE:-}" ]; then
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
  if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "test-session.sh: no dbus-run-session: the test runs in the caller's session" >&2
    export ORVANE_TEST_SESSION_INSIDE=no-bus
  else
    export ORVANE_TEST_SESSION_INSIDE=1
    args=()
    [ $display = yes ] && args+=(--display)
    exec dbus-run-session -- "$0" "${args[@]}" -- "$@"
  fi
fi

runtime=$(mktemp -d /tmp/orvane-session-XXXXXX)
xvfb_pid=
keyring_pid=
end_session() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap end_session EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
export XDG_RUNTIME_DIR=$runtime

if [ "$ORVANE_TEST_SESSION_INSIDE" = 1 ]; then
  # The keyring registers its name on the bus a moment after it forked: waited for (at most 20 s, a
  # loaded machine). A run that asks for the real Secret Service fails here without it.
  if command -v gnome-keyring-daemon >/dev/null 2>&1; then
    keyring_env=$(printf orvane-test | XDG_DATA_HOME="$runtime/data" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null) || true
    eval "$keyring_env"
    keyring_pid=${GNOME_KEYRING_PID:-}
  fi
  secrets_up=no
  for _ in $(seq 1 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
      secrets_up=yes
      break
    fi
    command -v gnome-keyring-daemon >/dev/null 2>&1 || break
    sleep 0.2
  done
  if [ $secrets_up != yes ] && [ "${ORVANE_TEST_SECRET_SERVICE:-}" = required ]; then
    echo "test-session.sh: the test's own Secret Service (gnome-keyring) could not be started" >&2
    exit 1
  fi
fi

if [ $display = yes ]; then
  # -noreset: a server that resets when its last client leaves refuses the next program that connects
  # during the reset (walks start one application after another).
  Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    [ -s "$runtime/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$runtime/display" ]; then
    echo "test-session.sh: Xvfb did not start:" >&2
    cat "$runtime/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$runtime/display")"
fi

status=0
"$@" || status=$?
exit $status
