#!/usr/bin/env bash
# Builds the project and runs it on this machine, everything on 127.0.0.1 and under one folder:
#   - the fake cloud over TLS (a certificate made here with openssl) with a demo account, a few files and a
#     demo cloud configuration (the eight required keys, cloud events on);
#   - OrvaneConnect in a home of its own, with the file-system daemon build/FileSystem/Program/OrvaneDriveFS
#     when it was built, else $ORVANE_DRIVEFS_PROGRAM, else the stand-in daemon of the tests (which mounts
#     nothing and ends by itself after a minute);
#   - the sync engine $ORVANE_SYNC_ENGINE_PROGRAM when set, else the stand-in engine of the tests
#     (tests/support/FakeSyncEngine/FakeSyncService, built here), which the application starts and keeps running;
#   - a drive for the demo account, added by the command-line tool's sign-in (orvanecli drives add
#     --silent ... --password-stdin) the first time; later runs find it stored and reconnect it.
# The application and the daemon trust the run's certificate through ORVANE_TRUSTED_CERTIFICATES; the
# domain is the fake cloud's host and port, as a user types it. It prints where the drive is mounted and
# stops everything on Ctrl-C.
#   scripts/run.sh [--no-build] [--fresh] [--appliance]
# --appliance also runs the fake on-premises appliance over the cloud's files and prints its URL
# (`kill -USR1` on the fake cloud stops it and starts it again).
# ORVANE_RUN_DIR (default build/run) holds the state; --fresh starts it anew. ORVANE_BUILD_DIR (default
# build) names another build folder to run from (with --no-build).
set -euo pipefail
source "$(dirname "$0")/env.sh"

build=1
fresh=0
appliance=0
for argument in "$@"; do
  case "$argument" in
    --no-build) build=0 ;;
    --fresh) fresh=1 ;;
    --appliance) appliance=1 ;;
    *) echo "usage: scripts/run.sh [--no-build] [--fresh] [--appliance]" >&2; exit 2 ;;
  esac
done

BUILD=${ORVANE_BUILD_DIR:-$ORVANE_ROOT/build}
RUN=${ORVANE_RUN_DIR:-$BUILD/run}
DEMO_USER=demo
DEMO_LABEL=Demo

if [ "$build" = 1 ]; then
  "$ORVANE_ROOT/scripts/build.sh"
  # The stand-in for the external sync engine (the real one is not part of this project).
  [ -n "${ORVANE_SYNC_ENGINE_PROGRAM:-}" ] || cmake --build "$BUILD" -j "$ORVANE_JOBS" --target FakeSyncService
fi
APP="$BUILD/App/OrvaneConnect"
CLI="$BUILD/CLI/orvanecli"
CLOUD="$BUILD/tests/support/FakeCloud/FakeCloudServer"
for program in "$APP" "$CLI" "$CLOUD"; do
  [ -x "$program" ] || { echo "Missing $program: build first (scripts/build.sh)." >&2; exit 1; }
done
if [ -x "$BUILD/FileSystem/Program/OrvaneDriveFS" ]; then
  DAEMON="$BUILD/FileSystem/Program/OrvaneDriveFS"
elif [ -n "${ORVANE_DRIVEFS_PROGRAM:-}" ]; then
  DAEMON=$ORVANE_DRIVEFS_PROGRAM
else
  DAEMON="$BUILD/tests/support/FakeDaemon/FakeDriveDaemon"
  echo "Note: no OrvaneDriveFS built yet; the stand-in daemon answers for the drive but mounts nothing."
fi

if [ -n "${ORVANE_SYNC_ENGINE_PROGRAM:-}" ]; then
  SYNC_ENGINE=$ORVANE_SYNC_ENGINE_PROGRAM
else
  SYNC_ENGINE="$BUILD/tests/support/FakeSyncEngine/FakeSyncService"
  [ -x "$SYNC_ENGINE" ] || echo "Note: no sync engine built ($SYNC_ENGINE); the application runs without one."
fi

[ "$fresh" = 1 ] && rm -rf "$RUN"
mkdir -p "$RUN"/{home,data,config,share,cloud-root,tls}
mkdir -p -m 0700 "$RUN/run"
export HOME="$RUN/home" ORVANE_DATA_HOME="$RUN/data" XDG_CONFIG_HOME="$RUN/config" XDG_DATA_HOME="$RUN/share"
export XDG_RUNTIME_DIR="$RUN/run" ORVANE_DRIVEFS_PROGRAM="$DAEMON" ORVANE_TRUSTED_CERTIFICATES="$RUN/tls/cloud.pem"
export ORVANE_SYNC_ENGINE_PROGRAM="$SYNC_ENGINE"
SUPPORT="$ORVANE_DATA_HOME/OrvaneConnect"
mkdir -p "$SUPPORT"

# The demo account's password is made once per run folder and kept only there (mode 0600).
if [ ! -s "$RUN/demo-password" ]; then
  (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$RUN/demo-password")
fi

# Some files in the cloud.
if [ -z "$(ls -A "$RUN/cloud-root")" ]; then
  mkdir -p "$RUN/cloud-root/Documents" "$RUN/cloud-root/Photos"
  echo "Welcome to Orvane." > "$RUN/cloud-root/Welcome.txt"
  printf 'Quarterly plan\n1. Ship\n2. Rest\n' > "$RUN/cloud-root/Documents/Plan.txt"
  head -c 3000000 /dev/urandom > "$RUN/cloud-root/Photos/Large.bin"
fi

# A certificate for 127.0.0.1 and localhost.
if [ ! -s "$RUN/tls/cloud.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$RUN/tls/cloud.key" -out "$RUN/tls/cloud.pem" 2>/dev/null
  chmod 600 "$RUN/tls/cloud.key"
fi

pids=()
cleanup() {
  trap - INT TERM EXIT
  echo
  echo "Stopping..."
  # OrvaneConnect first: it unmounts its drives and stops their daemons.
  for (( index=${#pids[@]}-1; index>=0; index-- )); do
    pid=${pids[index]}
    if [ "$pid" -gt 0 ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  echo "Stopped."
}
trap cleanup INT TERM EXIT

# The stored drive names the cloud by host and port: a run folder keeps the port of its first run.
PORT_ARGS=()
[ -s "$RUN/cloud-port" ] && PORT_ARGS=(--port "$(cat "$RUN/cloud-port")")
[ "$appliance" = 1 ] && PORT_ARGS+=(--appliance)
"$CLOUD" --root "$RUN/cloud-root" "${PORT_ARGS[@]}" --cert "$RUN/tls/cloud.pem" --key "$RUN/tls/cloud.key" --require-auth \
  --user-password-file "$DEMO_USER:$RUN/demo-password" --demo-configuration > "$RUN/cloud.out" 2>&1 &
pids+=($!)
CLOUD_URL=
for _ in $(seq 1 100); do
  CLOUD_URL=$(head -n 1 "$RUN/cloud.out" 2>/dev/null || true)
  case "$CLOUD_URL" in https://*) break ;; esac
  CLOUD_URL=
  sleep 0.1
done
[ -n "$CLOUD_URL" ] || { echo "The fake cloud did not start:" >&2; cat "$RUN/cloud.out" >&2; exit 1; }
CLOUD_DOMAIN=${CLOUD_URL#https://}
echo "${CLOUD_DOMAIN##*:}" > "$RUN/cloud-port"
# The update check asks the fake cloud's feed, never the real one.
export ORVANE_UPDATE_FEED_URL="$CLOUD_URL/desktop/linux/appcast.xml"
echo "Fake cloud: $CLOUD_URL (account $DEMO_USER, password in $RUN/demo-password; CA $RUN/tls/cloud.pem)"
if [ "$appliance" = 1 ]; then
  APPLIANCE_URL=
  for _ in $(seq 1 50); do
    APPLIANCE_URL=$(sed -n 's/^appliance: //p' "$RUN/cloud.out" 2>/dev/null | head -n 1)
    [ -n "$APPLIANCE_URL" ] && break
    sleep 0.1
  done
  [ -n "$APPLIANCE_URL" ] || { echo "The fake appliance did not start:" >&2; cat "$RUN/cloud.out" >&2; exit 1; }
  echo "Fake appliance: $APPLIANCE_URL (kill -USR1 ${pids[-1]} stops or restarts it)"
fi

# Not the first launch of this home: a client id and the English language, so the application does not
# end in its first-launch restart (it would relaunch outside this script's control). A silent start: the
# sign-in window a start without drives opens would hold off the tool's sign-in below.
[ -s "$SUPPORT/clientid.plist" ] || tr 'a-z' 'A-Z' < /proc/sys/kernel/random/uuid | tr -d '\n' > "$SUPPORT/clientid.plist"
DEFAULTS="$XDG_CONFIG_HOME/Orvane/com.orvane.Orvane-Drive.plist"
if [ ! -e "$DEFAULTS" ]; then
  mkdir -p -m 0700 "$XDG_CONFIG_HOME/Orvane"
  cat > "$DEFAULTS" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>UseApplicationLanguage</key><true/>
<key>AppleLanguages</key><array><string>en</string></array>
<key>silent</key><true/>
</dict></plist>
PLIST
fi

# A ports file left by an earlier run names endpoints nobody serves any more: wait for the new one.
rm -f "$SUPPORT/ipcPorts.json"
"$APP" > "$RUN/OrvaneConnect.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 150); do
  [ -s "$SUPPORT/ipcPorts.json" ] && break
  kill -0 "${pids[1]}" 2>/dev/null || { echo "OrvaneConnect ended:" >&2; cat "$RUN/OrvaneConnect.out" >&2; exit 1; }
  sleep 0.2
done
echo "OrvaneConnect is running (pid ${pids[1]}); logs in $SUPPORT/Logs"

# The application answers the tool once its server runs (after drive migration).
for _ in $(seq 1 150); do
  timeout 10 "$CLI" drives list > /dev/null 2>&1 && break
  kill -0 "${pids[1]}" 2>/dev/null || { echo "OrvaneConnect ended:" >&2; cat "$RUN/OrvaneConnect.out" >&2; exit 1; }
  sleep 0.2
done
# The command-line tool's sign-in, once: a stored drive is reconnected by the application itself.
if ! "$CLI" drives list 2>/dev/null | grep -q "\"driveName\" : \"$DEMO_LABEL\""; then
  if ! "$CLI" drives add --silent --username "$DEMO_USER" --domain "$CLOUD_DOMAIN" --password-stdin "$DEMO_LABEL" \
      < "$RUN/demo-password"; then
    echo "Adding the demo drive failed; see $SUPPORT/Logs and $RUN/OrvaneConnect.out." >&2
  fi
fi
"$CLI" drives list || true
echo "Drive \"$DEMO_LABEL\" mounts at $HOME/Orvane/$DEMO_LABEL"
echo "Use the tool with this environment: HOME=$HOME ORVANE_DATA_HOME=$ORVANE_DATA_HOME XDG_CONFIG_HOME=$XDG_CONFIG_HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR $CLI"
echo "Press Ctrl-C to stop."
wait "${pids[1]}" || true
