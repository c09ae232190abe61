#!/bin/sh
# The uninstaller started from the desktop (a display, no terminal) asks in a dialog first: cancelling it
# removes nothing, and confirming it (the check box left clear) removes the application's items but not
# the data. Runs on an X display (ctest gives it one of its own); presses come from xdotool.
# Usage: uninstaller-dialogs-test.sh PATH-TO-OrvaneUninstaller
set -eu
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
root=$(mktemp -d /tmp/uninstall-dialogs-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root/install" "$root/home/.config/autostart" "$root/home/.local/share/Orvane/OrvaneConnect"
cp "$1" "$root/install/OrvaneUninstaller"
entry="$root/home/.config/autostart/com.orvane.OrvaneConnect.desktop"
data="$root/home/.local/share/Orvane/OrvaneConnect/kept"
visible() { xdotool search --onlyvisible --name "OrvaneConnect Uninstaller" 2>/dev/null | head -n 1; }
# run "KEYS..." ...: starts the uninstaller; for each argument, waits for its next dialog, types those
# keys into it and waits until that dialog has gone; then waits for the program's end.
run() {
  # Only the private home's folders and the display: nothing else of the caller's environment reaches it.
  env -i HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share" TMPDIR="$root" \
    PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    "$root/install/OrvaneUninstaller" </dev/null >"$root/out" 2>&1 &
  pid=$!
  for keys in "$@"; do
    window=
    for _ in $(seq 1 300); do
      window=$(visible)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || { echo "no dialog appeared:"; cat "$root/out"; exit 1; }
    # No window manager runs: give the dialog the focus, then type through XTEST.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key $keys
    for _ in $(seq 1 300); do
      [ "$(visible)" = "$window" ] || break
      sleep 0.1
    done
  done
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the uninstaller did not end:"; cat "$root/out"; exit 1; fi
  wait "$pid" || { echo "the uninstaller failed:"; cat "$root/out"; exit 1; }
  pid=
}

printf '[Desktop Entry]\n' >"$entry"
printf 'x' >"$data"
run Escape
[ -e "$entry" ] || { echo "cancelling removed the autostart entry" >&2; exit 1; }

# Uninstall is the first button: Shift+Tab from the default (Cancel) reaches it.
run "shift+Tab space" "Return"
[ ! -e "$entry" ] || { echo "confirming left the autostart entry:" >&2; cat "$root/out"; exit 1; }
[ -e "$data" ] || { echo "the data went although the box was clear" >&2; exit 1; }
grep -q "Orvane Desktop App has been uninstalled successfully." "$root/out" || { cat "$root/out"; exit 1; }
