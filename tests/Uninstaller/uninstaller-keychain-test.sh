#!/bin/sh
# The uninstaller's keychain step against a private Secret Service (gnome-keyring on the private session
# bus that dbus-run-session gives this script): the application's items go, another program's item stays.
# Usage (under dbus-run-session): uninstaller-keychain-test.sh PATH-TO-OrvaneUninstaller
set -eu
uninstaller=$1
for tool in gnome-keyring-daemon secret-tool dbus-send; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
root=$(mktemp -d /tmp/uninstall-keychain-XXXXXX)
keyring_pid=
cleanup() {
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$XDG_RUNTIME_DIR" "$root/install" "$root/home"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf orvane-test | XDG_DATA_HOME="$root/keyring" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null | awk '/uint32/ {print $2}'
}
# The keyring registers its bus name a moment after it forked; on a loaded machine that can take a while.
for _ in $(seq 1 300); do
  keyring_pid=$(owner)
  [ -n "$keyring_pid" ] && break
  sleep 0.1
done
[ -n "$keyring_pid" ] || { echo "the private Secret Service did not start" >&2; exit 1; }

printf token | secret-tool store --label="drive token" xdg:schema com.orvane.Keychain service com.orvane.drive-token account drive-1
printf key | secret-tool store --label="cipher key" xdg:schema com.orvane.Keychain service com.orvane.SimpleDataCipher account k
printf theirs | secret-tool store --label="someone else's" xdg:schema org.example.Other service com.orvane.drive-token account drive-1
[ "$(secret-tool lookup xdg:schema com.orvane.Keychain service com.orvane.drive-token account drive-1)" = token ]

cp "$uninstaller" "$root/install/OrvaneUninstaller"
# Only the private home's folders and the private bus: nothing of the caller's environment reaches it.
env -i HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share" TMPDIR="$root" \
  PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  "$root/install/OrvaneUninstaller" --yes >"$root/out" 2>&1 || { cat "$root/out"; exit 1; }
grep -q "Removed: keychain items" "$root/out" || { echo "the keychain step did not run:"; cat "$root/out"; exit 1; }

status=0
if secret-tool lookup xdg:schema com.orvane.Keychain service com.orvane.drive-token account drive-1 >/dev/null 2>&1; then
  echo "the drive token is still in the keychain" >&2; status=1
fi
if secret-tool lookup xdg:schema com.orvane.Keychain service com.orvane.SimpleDataCipher account k >/dev/null 2>&1; then
  echo "the cipher key is still in the keychain" >&2; status=1
fi
[ "$(secret-tool lookup xdg:schema org.example.Other service com.orvane.drive-token account drive-1)" = theirs ] ||
  { echo "another program's item was removed" >&2; status=1; }
exit $status
