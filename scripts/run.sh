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
#   scripts/run.sh [--no-build] [--fresh] [--appliance] [--file-manager] [--update-available]
# --appliance also runs the fake on-premises appliance over the cloud's files and prints its URL
# (`kill -USR1` on the fake cloud stops it and starts it again; each stop and start is printed here).
# --update-available also serves an update feed (scripts/demo-update-feed.py, over the run's certificate)
# that offers a version newer than the build's: about 30 s after the start the application finds it and
# shows "Upgrade available". Without it the update check asks the fake cloud, which has no feed (404).
# --file-manager also opens the mounted drive in nautilus with our module (build/FinderExtension/
# OrvaneFinderSync.so) loaded from a private extensions folder: nautilus runs in a mount namespace of its
# own where that folder is bind-mounted over the one nautilus loads modules from, in a D-Bus session of
# its own, under Xvfb when there is no display (started before the application, with trayer as its tray
# host when installed). The drive gets files in each state (Documents offline and synced, a skipped file
# in it, a file being uploaded); the module's log ("[BADGE] set") names each badge. Under Xvfb,
# screenshots go to the run folder: file-manager.png (the drive), file-manager-menu.png (Documents's
# menu), file-manager-documents.png (the offline folder with a file the engine stand-in skips),
# file-manager-photos.png (an upload held by stopping the fake cloud for a moment) and
# file-manager-connect.png (the menu of Projects, a local folder of the demo's home, with "Connect to
# Orvane..."); nautilus is driven from the keyboard (xdotool, and xclip for the paths it opens). Each
# screenshot waits, at most ORVANE_FILE_MANAGER_WAIT seconds (default 90), for what it shows; when that
# was not seen the script says so. The demo's users folder (ORVANE_USERS_FOLDER, "/home" for a user) is
# the run folder, which holds its home, so that the module offers the home's folders to be connected.
# ORVANE_RUN_DIR (default build/run) holds the state; --fresh starts it anew (a folder whose OrvaneConnect
# still runs is refused, with or without it). ORVANE_BUILD_DIR (default
# build) names another build folder to run from (with --no-build).
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$(dirname "$0")/fuse-mounts.sh"

build=1
fresh=0
appliance=0
file_manager=0
update_available=0
for argument in "$@"; do
  case "$argument" in
    --no-build) build=0 ;;
    --fresh) fresh=1 ;;
    --appliance) appliance=1 ;;
    --file-manager) file_manager=1 ;;
    --update-available) update_available=1 ;;
    *) echo "usage: scripts/run.sh [--no-build] [--fresh] [--appliance] [--file-manager] [--update-available]" >&2; exit 2 ;;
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
FINDER_MODULE="$BUILD/FinderExtension/OrvaneFinderSync.so"
if [ "$file_manager" = 1 ]; then
  [ -f "$FINDER_MODULE" ] || { echo "Missing $FINDER_MODULE: build first (scripts/build.sh)." >&2; exit 1; }
  for program in nautilus dbus-run-session unshare python3; do
    command -v "$program" > /dev/null || { echo "--file-manager needs $program (scripts/install-deps.sh)." >&2; exit 1; }
  done
  if [ -z "${DISPLAY:-}" ] && ! command -v Xvfb > /dev/null; then
    echo "--file-manager needs a display or Xvfb (scripts/install-deps.sh)." >&2; exit 1
  fi
  NAUTILUS_EXTENSIONS=$(pkg-config --variable=extensiondir libnautilus-extension-4 2>/dev/null || true)
  [ -n "$NAUTILUS_EXTENSIONS" ] || NAUTILUS_EXTENSIONS=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)/nautilus/extensions-4
  [ -d "$NAUTILUS_EXTENSIONS" ] || { echo "No nautilus extensions folder at $NAUTILUS_EXTENSIONS." >&2; exit 1; }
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

# The run's application holds its single-instance lock (OrvaneConnect.lock in its support folder) for as
# long as it runs, and the kernel releases it when the application ends, however it ends: a held lock is
# another run on this folder. A drive left mounted by an application that was killed is no such run: its
# daemon is found by the drive's daemon lock (which names the daemon's process) and the application's next
# start ends it and mounts the drive anew.
APP_LOCK="$RUN/data/OrvaneConnect/OrvaneConnect.lock"
# lock_held FILE: true when a process holds the flock on FILE (a missing file is held by none).
lock_held() { [ -e "$1" ] && ! flock --nonblock --shared "$1" true 2>/dev/null; }
# run_mounts: the FUSE mounts under the run's home's mount root, one a line.
run_mounts() { fuse_mounts_below "$(realpath -m "$RUN")/home/Orvane"; }
if lock_held "$APP_LOCK"; then
  echo "OrvaneConnect still runs on $RUN: another run uses $RUN (stop it first)." >&2
  exit 1
fi
if [ "$fresh" = 1 ] && [ -d "$RUN" ]; then
  # Nothing is removed through a live mount or under a running program: the run's leftover drive daemons
  # and sync engine end first (TERM, then KILL when one is still there after 10 s), then the drives'
  # mounts under the run's home go.
  for daemon_lock in "$RUN"/data/OrvaneConnect/data/*/OrvaneDriveFS.lock; do
    lock_held "$daemon_lock" || continue
    daemon_pid=$(tr -dc '0-9' < "$daemon_lock")
    [ -n "$daemon_pid" ] && [ "$daemon_pid" -gt 1 ] || continue
    echo "Ending the drive daemon left running by an earlier run of $RUN (pid $daemon_pid)."
    kill -TERM "$daemon_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do lock_held "$daemon_lock" || break; sleep 0.2; done
    if lock_held "$daemon_lock"; then
      kill -KILL "$daemon_pid" 2>/dev/null || true
      for _ in $(seq 1 50); do lock_held "$daemon_lock" || break; sleep 0.2; done
    fi
    if lock_held "$daemon_lock"; then
      echo "The drive daemon $daemon_pid of $RUN did not end: $RUN is kept." >&2
      exit 1
    fi
  done
  # The run's sync engine left running: its pid file names it with its start time (the kernel's, in clock
  # ticks), so that no other process that got its number later is ever signalled.
  engine_file="$RUN/data/OrvaneConnect/SyncService.pid"
  if [ -s "$engine_file" ] && read -r engine_pid engine_start < "$engine_file" && [ "${engine_pid:-0}" -gt 1 ] 2>/dev/null; then
    engine_started() {
      local stat fields
      stat=$(cat "/proc/$engine_pid/stat" 2>/dev/null) || return 1
      read -r -a fields <<< "${stat##*) }"
      [ "${fields[19]:-}" = "$engine_start" ] && [ "$(readlink "/proc/$engine_pid/exe")" = "$(realpath -m "$SYNC_ENGINE")" ]
    }
    if engine_started; then
      echo "Ending the sync engine left running by an earlier run of $RUN (pid $engine_pid)."
      kill -TERM "$engine_pid" 2>/dev/null || true
      for _ in $(seq 1 50); do engine_started || break; sleep 0.2; done
      engine_started && kill -KILL "$engine_pid" 2>/dev/null || true
    fi
  fi
  run_mounts | while IFS= read -r target; do
    fusermount3 -u -z "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
  done
  if [ -n "$(run_mounts)" ]; then
    echo "A drive is still mounted under $RUN/home/Orvane: $RUN is kept (unmount it first)." >&2
    exit 1
  fi
  rm -rf --one-file-system "$RUN"
fi
mkdir -p "$RUN"/{home,data,config,share,cloud-root,tls}
# Screenshots belong to the run that took them: none of an earlier run is left to pass for this one's.
rm -f "$RUN"/file-manager*.png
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
file_manager_group=
cloud_stopped=
cleanup() {
  trap - INT TERM EXIT
  echo
  echo "Stopping..."
  [ -n "$cloud_stopped" ] && kill -CONT "$cloud_stopped" 2>/dev/null || true
  # nautilus, its D-Bus session and what that session started run in a process group of their own.
  if [ -n "$file_manager_group" ]; then
    kill -TERM -- "-$file_manager_group" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 -- "-$file_manager_group" 2>/dev/null || break; sleep 0.2; done
    kill -KILL -- "-$file_manager_group" 2>/dev/null || true
  fi
  # OrvaneConnect first: it unmounts its drives and stops their daemons.
  for (( index=${#pids[@]}-1; index>=0; index-- )); do
    pid=${pids[index]}
    # Only a child that still runs: one that ended was reaped, and its number may be another process's now.
    if [ "$pid" -gt 0 ] && jobs -pr | grep -qx "$pid"; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 150); do jobs -pr | grep -qx "$pid" || break; sleep 0.2; done
      jobs -pr | grep -qx "$pid" && kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  echo "Stopped."
}
# Ctrl-C or a TERM ends the script once everything stopped (it does not go on where it was).
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM

# The stored drive names the cloud by host and port: a run folder keeps the port of its first run, and the
# fake cloud keeps the tokens it issued (cloud-tokens.json), so the stored drive reconnects.
PORT_ARGS=()
[ -s "$RUN/cloud-port" ] && PORT_ARGS=(--port "$(cat "$RUN/cloud-port")")
[ "$appliance" = 1 ] && PORT_ARGS+=(--appliance)
# Remote actions queued by an earlier run are not handed out again.
echo '[]' > "$RUN/remote-actions.json"
# One line a request (method, path, sizes): scripts/demo-remote-action.sh finds the device id the client
# asks the actions of there.
: > "$RUN/cloud-requests.log"
# Its output goes to cloud.out; the appliance's stops and starts (what kill -USR1 did) are also printed here.
: > "$RUN/cloud.out"
"$CLOUD" --root "$RUN/cloud-root" "${PORT_ARGS[@]}" --cert "$RUN/tls/cloud.pem" --key "$RUN/tls/cloud.key" --require-auth \
  --user-password-file "$DEMO_USER:$RUN/demo-password" --demo-configuration \
  --remote-actions-file "$RUN/remote-actions.json" --request-log "$RUN/cloud-requests.log" \
  --tokens-file "$RUN/cloud-tokens.json" >> "$RUN/cloud.out" \
  2> >(tee -a "$RUN/cloud.out" | sed -u -n -e 's/^appliance stopped$/Fake appliance stopped (the same signal starts it again)./p' \
         -e 's/^appliance running at \(.*\)$/Fake appliance running again at \1./p' -e 's/^appliance: \(.*\)$/Fake appliance: \1/p' \
         -e 's/^crash report \(.*\)$/Crash report received by the fake cloud: \1/p' \
         -e 's/^error report \(.*\)$/Error report received by the fake cloud (an error the client logged, not a crash): \1/p' >&2) &
CLOUD_PID=$!
pids+=("$CLOUD_PID")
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
# The update check asks the fake cloud's feed (which offers nothing), never the real one; with
# --update-available the demo's own feed, which offers the next major version.
export ORVANE_UPDATE_FEED_URL="$CLOUD_URL/desktop/linux/appcast.xml"
echo "Fake cloud: $CLOUD_URL (account $DEMO_USER, password in $RUN/demo-password; CA $RUN/tls/cloud.pem)"
if [ "$update_available" = 1 ]; then
  # The build's version is the project's (CMake's cache names it); the feed offers the next major one.
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
  case "$version" in [0-9]*) ;; *) version=0 ;; esac
  offered="$(( ${version%%.*} + 1 )).0.0"
  python3 "$ORVANE_ROOT/scripts/demo-update-feed.py" --cert "$RUN/tls/cloud.pem" --key "$RUN/tls/cloud.key" \
    --version "${offered}_1" > "$RUN/update-feed.out" 2> "$RUN/update-feed.log" &
  pids+=($!)
  FEED_URL=
  for _ in $(seq 1 300); do
    FEED_URL=$(head -n 1 "$RUN/update-feed.out" 2>/dev/null || true)
    case "$FEED_URL" in https://*) break ;; esac
    FEED_URL=
    sleep 0.1
  done
  [ -n "$FEED_URL" ] || { echo "The demo's update feed did not start:" >&2; cat "$RUN/update-feed.log" >&2; exit 1; }
  export ORVANE_UPDATE_FEED_URL="$FEED_URL"
  echo "Update feed: $FEED_URL offers version $offered (this build is $version): about 30 s after the start the tray icon's window shows \"Upgrade available\" (requests in $RUN/update-feed.log, the check in $SUPPORT/Logs/diagnostic/generic/autoupdate.log)"
fi
if [ "$appliance" = 1 ]; then
  APPLIANCE_URL=
  for _ in $(seq 1 50); do
    APPLIANCE_URL=$(sed -n 's/^appliance: //p' "$RUN/cloud.out" 2>/dev/null | head -n 1)
    [ -n "$APPLIANCE_URL" ] && break
    sleep 0.1
  done
  [ -n "$APPLIANCE_URL" ] || { echo "The fake appliance did not start:" >&2; cat "$RUN/cloud.out" >&2; exit 1; }
  echo "Fake appliance: $APPLIANCE_URL (kill -USR1 $CLOUD_PID stops or restarts it)"
fi

# Not the first launch of this home: a client id and the English language, so the application does not
# end in its first-launch restart (it would relaunch outside this script's control). The onboarding pages
# count as seen ({"enabled": false, ...}), so that none opens over the file manager on a display. A silent
# start: the sign-in window a start without drives opens would hold off the tool's sign-in below.
[ -s "$SUPPORT/clientid.plist" ] || tr 'a-z' 'A-Z' < /proc/sys/kernel/random/uuid | tr -d '\n' > "$SUPPORT/clientid.plist"
DEFAULTS="$XDG_CONFIG_HOME/Orvane/com.orvane.Orvane-Drive.plist"
# Crash reports of the application and of the drive's daemon go to the fake cloud's crash endpoint (the
# port stays the run folder's, so the stored setting stays right); the fake cloud prints each report in
# cloud.out.
CRASH_URL=
for _ in $(seq 1 50); do
  CRASH_URL=$(sed -n 's/^crash reports: //p' "$RUN/cloud.out" | head -n 1)
  [ -n "$CRASH_URL" ] && break
  sleep 0.1
done
crash_setting() {
  [ -n "$CRASH_URL" ] && printf '<key>CrashReportEndpoint</key><string>%s</string>\n' "$CRASH_URL"
  return 0
}
if [ ! -e "$DEFAULTS" ]; then
  mkdir -p -m 0700 "$XDG_CONFIG_HOME/Orvane"
  { cat <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>UseApplicationLanguage</key><true/>
<key>AppleLanguages</key><array><string>en</string></array>
<key>collaboration</key><data>eyJlbmFibGVkIjpmYWxzZSwibGFzdFByb21wdERhdGUiOjAsImF0dGVtcHRzIjowLCJhcHBWZXJzaW9uIjoiIn0=</data>
<key>collaborationTutorial</key><data>eyJlbmFibGVkIjpmYWxzZSwibGFzdFByb21wdERhdGUiOjAsImF0dGVtcHRzIjowLCJhcHBWZXJzaW9uIjoiIn0=</data>
PLIST
    crash_setting
    echo '</dict></plist>'; } > "$DEFAULTS"
fi
DAEMON_DEFAULTS="$XDG_CONFIG_HOME/Orvane/com.orvane.OrvaneDriveFS.plist"
if [ ! -e "$DAEMON_DEFAULTS" ] && [ -n "$CRASH_URL" ]; then
  { printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
      '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">' \
      '<plist version="1.0"><dict>'
    crash_setting
    echo '</dict></plist>'; } > "$DAEMON_DEFAULTS"
fi
# The demo asks for its device's remote actions every 10 s (a user's client asks every 15 minutes), so an
# action queued with scripts/demo-remote-action.sh is carried out at once; and it looks for appliances
# every 20 s (a user's drive every 15 minutes), so a drive that moved to the cloud when the appliance
# stopped finds it again soon after it returns (the drive checks only the hosts it can reach in between).
EXTERNAL="$SUPPORT/externalPreferences.plist"
cat > "$EXTERNAL" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>RemoteActionPollingInterval</key><real>10</real>
<key>vortiqDiscoveryInterval</key><real>20</real>
</dict></plist>
PLIST
# The launch options (the silent start) are read from the program's own defaults.
LAUNCH_DEFAULTS="$XDG_CONFIG_HOME/Orvane/com.orvane.OrvaneConnect.plist"
if [ ! -e "$LAUNCH_DEFAULTS" ]; then
  cat > "$LAUNCH_DEFAULTS" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>silent</key><true/>
</dict></plist>
PLIST
fi

# The file manager's display, when there is none, before the application starts: the application then runs
# on it too, in its tray (trayer is the tray host) rather than in a main window over the file manager.
SCREENSHOT=
if [ "$file_manager" = 1 ] && [ -z "${DISPLAY:-}" ]; then
  # Xvfb keeps its screen as an XWD file in -fbdir: the screenshot reads it, no X client needed.
  mkdir -p "$RUN/xvfb"
  rm -f "$RUN/xvfb/display"
  # Xvfb and trayer run in sessions of their own (setsid): a Ctrl-C in the terminal reaches the whole
  # foreground process group, and a display gone at once would end the application before it could stop
  # its daemons. The cleanup ends them after the application.
  setsid Xvfb -displayfd 1 -screen 0 1280x800x24 -fbdir "$RUN/xvfb" -nolisten tcp > "$RUN/xvfb/display" 2> "$RUN/xvfb.out" &
  pids+=($!)
  for _ in $(seq 1 300); do [ -s "$RUN/xvfb/display" ] && break; sleep 0.1; done
  [ -s "$RUN/xvfb/display" ] || { echo "Xvfb did not start within 30 s:" >&2; cat "$RUN/xvfb.out" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$RUN/xvfb/display")"
  SCREENSHOT=1
  echo "Xvfb on $DISPLAY"
  if command -v trayer > /dev/null; then
    setsid trayer --edge bottom --align right --widthtype request --height 24 > "$RUN/trayer.out" 2>&1 &
    pids+=($!)
    # The tray must be there when the application looks for it.
    if command -v xdotool > /dev/null; then
      for _ in $(seq 1 300); do xdotool search --class trayer > /dev/null 2>&1 && break; sleep 0.1; done
    fi
  else
    echo "Note: no trayer: the application opens its main window over the file manager." >&2
  fi
fi
# The demo's home lies in the run folder: the run folder is its users folder, so the file manager's module
# offers the home's own folders (Projects) to be connected. A user's is "/home".
ORVANE_USERS_FOLDER=$(cd "$RUN" && pwd)
export ORVANE_USERS_FOLDER
mkdir -p "$HOME/Projects"
[ -e "$HOME/Projects/Notes.txt" ] || printf 'A local folder to connect to Orvane.\n' > "$HOME/Projects/Notes.txt"

# The application checks the file manager's module where its nautilus loads it: a build installs none in
# the system's extensions folder, and the demo's nautilus (--file-manager) loads the build's own.
[ -f "$FINDER_MODULE" ] && export ORVANE_NAUTILUS_EXTENSION_DIR="$(cd "$(dirname "$FINDER_MODULE")" && pwd)"

# A ports file left by an earlier run names endpoints nobody serves any more: wait for the new one.
rm -f "$SUPPORT/ipcPorts.json"
"$APP" > "$RUN/OrvaneConnect.out" 2>&1 &
APP_PID=$!
pids+=("$APP_PID")
for _ in $(seq 1 150); do
  [ -s "$SUPPORT/ipcPorts.json" ] && break
  kill -0 "$APP_PID" 2>/dev/null || { echo "OrvaneConnect ended:" >&2; cat "$RUN/OrvaneConnect.out" >&2; exit 1; }
  sleep 0.2
done
echo "OrvaneConnect is running (pid $APP_PID); logs in $SUPPORT/Logs"

# The application answers the tool once its server runs (after drive migration).
for _ in $(seq 1 150); do
  timeout 10 "$CLI" drives list > /dev/null 2>&1 && break
  kill -0 "$APP_PID" 2>/dev/null || { echo "OrvaneConnect ended:" >&2; cat "$RUN/OrvaneConnect.out" >&2; exit 1; }
  sleep 0.2
done
# The command-line tool's sign-in, once: a stored drive is reconnected by the application itself.
if ! "$CLI" drives list 2>/dev/null | grep -q "\"driveName\" : \"$DEMO_LABEL\""; then
  if ! "$CLI" drives add --silent --username "$DEMO_USER" --domain "$CLOUD_DOMAIN" --password-stdin "$DEMO_LABEL" \
      < "$RUN/demo-password"; then
    echo "Adding the demo drive failed; see $SUPPORT/Logs and $RUN/OrvaneConnect.out." >&2
  fi
fi
# A stored drive is listed "Disconnected" until the application has reconnected it: the drive is printed
# once it is connected (at most 60 s later), else the list says it is still reconnecting.
drive_connected() {
  "$CLI" drives list 2>/dev/null | python3 -c '
import json, sys
drives = [drive for drive in json.load(sys.stdin) if drive.get("driveName") == sys.argv[1]]
sys.exit(0 if drives and drives[0].get("status", "Disconnected") != "Disconnected" else 1)' "$DEMO_LABEL"
}
for _ in $(seq 1 300); do
  drive_connected && break
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.2
done
"$CLI" drives list || true
drive_connected || echo "Drive \"$DEMO_LABEL\" is still reconnecting: \`orvanecli drives list\` shows it connected once it is."
echo "Drive \"$DEMO_LABEL\" mounts at $HOME/Orvane/$DEMO_LABEL"
echo "Queue a remote log pull or wipe: scripts/demo-remote-action.sh log-pull|wipe"
echo "Use the tool with this environment: HOME=$HOME ORVANE_DATA_HOME=$ORVANE_DATA_HOME XDG_CONFIG_HOME=$XDG_CONFIG_HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR $CLI"
if [ "$file_manager" = 1 ]; then
  # How long the file manager's steps wait for what they show: a loaded machine takes far longer than an
  # idle one to open a window or to draw a badge.
  WAIT=${ORVANE_FILE_MANAGER_WAIT:-90}
  # wait_until COMMAND...: true once the command succeeds, false when WAIT seconds passed without.
  wait_until() {
    local deadline=$((SECONDS + WAIT))
    until "$@"; do
      [ "$SECONDS" -lt "$deadline" ] || return 1
      sleep 0.2
    done
  }
  drive_ready() { mountpoint -q "$MOUNT" 2>/dev/null && [ -e "$MOUNT/Welcome.txt" ]; }
  MOUNT="$HOME/Orvane/$DEMO_LABEL"
  wait_until drive_ready || { echo "The drive is not mounted at $MOUNT within $WAIT s: no file manager." >&2; exit 1; }

  # The module from a private extensions folder, its emblems in this home's icon theme, nautilus in list
  # view with the badge column and no thumbnails (settings of this home only).
  EXTENSIONS="$RUN/nautilus-extensions"
  rm -rf "$EXTENSIONS" && mkdir -p "$EXTENSIONS"
  cp "$FINDER_MODULE" "$EXTENSIONS/"
  mkdir -p "$XDG_DATA_HOME/icons/hicolor/scalable/emblems"
  cp "$ORVANE_ROOT"/FinderExtension/Icons/*.svg "$XDG_DATA_HOME/icons/hicolor/scalable/emblems/"
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
  cat > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'SETTINGS'
[org/gnome/nautilus/preferences]
default-folder-viewer='list-view'
show-image-thumbnails='never'
show-directory-item-counts='never'

[org/gnome/nautilus/list-view]
default-visible-columns=['name', 'size', 'OrvaneFinderSync::badge_column', 'date_modified']
default-zoom-level='small'

[org/gnome/nautilus/window-state]
initial-size=(1200, 720)

[org/freedesktop/tracker/miner/files]
index-recursive-directories=@as []
index-single-directories=@as []
enable-monitors=false
crawling-interval=-2
SETTINGS
  # The module's marker for logging every level.
  : > "$SUPPORT/log_all"

  # A mount namespace of nautilus's own (as root, or as this user in a user namespace of its own): the
  # private folder over nautilus's extensions folder. The namespace starts with a copy of every mount of
  # the machine; of the FUSE mounts only the demo's own drive stays in it, the others are detached there
  # (umount -l) before nautilus starts, so that it holds no other drive's mount (another demo's, which
  # that drive's daemon could then never see go). In a user namespace the mounts of the machine cannot be
  # detached, and those stay.
  NAMESPACE=(unshare --mount --propagation private)
  [ "$(id -u)" = 0 ] || NAMESPACE=(unshare --user --map-root-user --mount --propagation private)
  rm -f "$SUPPORT"/logs/finder_sync*.log
  # Prints, NUL-separated and the deepest first, the mount points of the FUSE mounts in /proc/self/mountinfo
  # other than the one given (mountinfo writes a blank, tab, newline and backslash of a path as \ooo).
  OTHER_FUSE_MOUNTS='
import os, re, sys
own = os.fsencode(sys.argv[1])
found = []
with open("/proc/self/mountinfo", "rb") as mounts:
    for line in mounts:
        fields, _, rest = line.rstrip(b"\n").partition(b" - ")
        kind = rest.split(b" ")[0]
        if kind != b"fuse" and not kind.startswith(b"fuse."):
            continue
        point = re.sub(rb"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), fields.split(b" ")[4])
        if point != own:
            found.append(point)
for point in sorted(found, key=lambda p: p.count(b"/"), reverse=True):
    sys.stdout.buffer.write(point + b"\0")
'
  setsid "${NAMESPACE[@]}" -- sh -c '
      python3 -c "$1" "$2" | xargs -0 -r -n 1 umount -l 2>/dev/null
      mount --bind "$3" "$4" && shift 4 && exec "$@"' \
    sh "$OTHER_FUSE_MOUNTS" "$(realpath "$MOUNT")" "$EXTENSIONS" "$NAUTILUS_EXTENSIONS" \
    env GSETTINGS_BACKEND=keyfile GDK_BACKEND=x11 GSK_RENDERER=cairo NO_AT_BRIDGE=1 GTK_A11Y=none \
    dbus-run-session -- nautilus --new-window "$MOUNT" > "$RUN/nautilus.out" 2>&1 &
  file_manager_group=$!
  pids+=($!)
  echo "nautilus is running (pid $file_manager_group) on $MOUNT; module log in $SUPPORT/logs"

  # The module's log names each badge it gives ("[BADGE] set" with the badge and the path).
  badge_logged() { grep -h '\[BADGE\] set' "$SUPPORT"/logs/finder_sync*.log 2>/dev/null | grep -F "badge = $1 |" | grep -qF "path = $2 |"; }
  wait_for_badge() { wait_until badge_logged "$1" "$2"; }
  # not_seen SCREENSHOT WHAT: says plainly that a screenshot is not taken, and why.
  not_seen() { echo "Not seen within $WAIT s: $2; no $1." >&2; }
  xwd_to_png() {
    python3 - "$1" "$2" <<'PYTHON'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
header_size, width, height = header[0], header[4], header[5]
byte_order, bits_per_pixel, bytes_per_line, colors = header[7], header[11], header[12], header[19]
if bits_per_pixel != 32:
  sys.exit("unexpected XWD depth %d" % bits_per_pixel)
offset = header_size + 12 * colors
pixels = data[offset:offset + height * bytes_per_line]
if pixels.count(pixels[:4]) * 4 == len(pixels):
  sys.exit("the screen shows nothing (one colour all over)")
rows = bytearray()
for y in range(height):
  line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + 4 * width]
  row = bytearray(3 * width)
  if byte_order == 0:   # LSB first: B G R x
      row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
  else:                 # MSB first: x R G B
      row[0::3], row[1::3], row[2::3] = line[1::4], line[2::4], line[3::4]
  rows += b"\0" + row
def chunk(kind, body):
  return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
PYTHON
  }
  # The screen is drawn once two looks at it half a second apart see the same picture.
  screen_still() {
    local before
    before=$(md5sum < "$RUN/xvfb/Xvfb_screen0")
    sleep 0.5
    [ "$before" = "$(md5sum < "$RUN/xvfb/Xvfb_screen0")" ]
  }
  # screenshot NAME WHAT: once what it shows was seen (the caller waited for it) and the screen is still.
  screenshot() {
    [ -n "$window" ] || return 0
    # The pointer out of the way, in the screen's bottom right corner (the window opens at the top left).
    read -r screen_width screen_height < <(xdotool getdisplaygeometry 2>/dev/null || echo "1 1")
    xdotool mousemove --sync "$((screen_width - 1))" "$((screen_height - 1))" 2>/dev/null || true
    sleep 0.5
    wait_until screen_still || echo "Note: the screen kept changing for $WAIT s; $1 shows it as it was." >&2
    local failure
    if failure=$(xwd_to_png "$RUN/xvfb/Xvfb_screen0" "$RUN/$1" 2>&1); then
      echo "Screenshot: $RUN/$1 ($2)"
    else
      rm -f "$RUN/$1"
      echo "No $1: $failure." >&2
    fi
  }
  # The window is found by its class and driven from the keyboard only: a folder is opened through the
  # location entry (the path pasted, as typing races the entry's completion) and awaited by the window's
  # name, the folder's; no position on the screen is assumed.
  window=
  find_window() { window=$(xdotool search --onlyvisible --class nautilus 2>/dev/null | head -n 1 || true); [ -n "$window" ]; }
  if [ -n "$SCREENSHOT" ]; then
    if ! command -v xdotool > /dev/null || ! command -v xclip > /dev/null; then
      echo "Note: no xdotool or xclip (scripts/install-deps.sh): no screenshots." >&2
    elif ! wait_until find_window; then
      not_seen "screenshots" "a nautilus window (see $RUN/nautilus.out)"
    fi
  fi
  window_name_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" "$1" "$2" ]; }
  # open_folder PATH: the window shows the folder (its name is the folder's) within the bound.
  open_folder() {
    [ -n "$window" ] || return 1
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    printf '%s' "$1" | xclip -selection clipboard 2>/dev/null || return 1
    xdotool key ctrl+l sleep 0.3 key ctrl+a ctrl+v sleep 0.3 key Return 2>/dev/null || true
    wait_until window_name_is = "$(basename "$1")"
  }
  # A menu is a window of its own: one more visible window of nautilus than before it opened.
  visible_windows() { xdotool search --onlyvisible --class nautilus 2>/dev/null | wc -l; }
  more_windows_than() { [ "$(visible_windows)" -gt "$1" ]; }
  # menu_of FOLDER SCREENSHOT WHAT: opens FOLDER, goes up (which selects it in its parent), opens the
  # selection's menu (shift+F10) and takes the screenshot once the menu shows.
  menu_of() {
    [ -n "$window" ] || return 0
    if ! open_folder "$1"; then
      not_seen "$2" "nautilus showing $1"
      return 0
    fi
    xdotool key alt+Up 2>/dev/null || true
    if ! wait_until window_name_is != "$(basename "$1")"; then
      not_seen "$2" "nautilus going up from $1"
      return 0
    fi
    sleep 0.5
    local before
    before=$(visible_windows)
    xdotool key shift+F10 2>/dev/null || true
    if wait_until more_windows_than "$before"; then
      screenshot "$2" "$3"
    else
      not_seen "$2" "the menu of $1"
    fi
    xdotool key Escape 2>/dev/null || true
  }

  # Documents for offline use: synced. A run folder started again has it synced already (the sync engine
  # keeps its subscriptions), which is what this step wants.
  if ! offline_answer=$("$CLI" offline sync "$DEMO_LABEL" /Documents 2>&1); then
    if printf '%s' "$offline_answer" | grep -q "Path is already subscribed"; then
      echo "Documents is synced for offline use already (kept from an earlier run of $RUN)."
    else
      printf '%s\n' "$offline_answer" >&2
      echo "Marking Documents for offline use failed." >&2
    fi
  fi
  if wait_for_badge checkIconBadge "$MOUNT/Documents"; then
    screenshot file-manager.png "the drive, Documents synced for offline access"
  else
    not_seen file-manager.png "the synced badge of $MOUNT/Documents in the module's log"
  fi
  # Documents's menu.
  menu_of "$MOUNT/Documents" file-manager-menu.png "the menu of Documents"
  # Plan.txt in Documents skipped by the engine stand-in from its next batch on (told through its
  # control file).
  DRIVE_ID=$("$CLI" drives list 2>/dev/null | python3 -c '
import json, sys
for drive in json.load(sys.stdin):
    if drive.get("driveName") == sys.argv[1]:
        print(drive.get("driveId", ""))
        break' "$DEMO_LABEL" || true)
  if [ -n "$DRIVE_ID" ]; then
    (umask 077; printf '{"add_skips": [{"drive_id": "%s", "path": "/Documents/Plan.txt", "skip_code": 10}]}\n' "$DRIVE_ID" \
      > "$SUPPORT/SyncService/control.json")
    if ! open_folder "$MOUNT/Documents"; then
      not_seen file-manager-documents.png "nautilus showing $MOUNT/Documents"
    elif wait_for_badge errorIconBadge "$MOUNT/Documents/Plan.txt"; then
      screenshot file-manager-documents.png "Documents with Plan.txt skipped by the engine stand-in"
    else
      not_seen file-manager-documents.png "the skipped badge of $MOUNT/Documents/Plan.txt in the module's log"
    fi
  else
    echo "Note: no drive id for $DEMO_LABEL: no skipped file." >&2
  fi
  # Photos next, for a file being uploaded. A run folder started again has the last run's Uploading.txt
  # in the cloud, and a write over a cloud file first asks the cloud for its version, which the held
  # cloud below would never answer: that file goes first (through the drive, and from the cloud), so that
  # the new one is a new file, as in the first run.
  if [ -e "$MOUNT/Photos/Uploading.txt" ]; then
    rm -f "$MOUNT/Photos/Uploading.txt" || true
    gone_from_cloud() { [ ! -e "$RUN/cloud-root/Photos/Uploading.txt" ]; }
    wait_until gone_from_cloud || echo "Note: the last run's Uploading.txt is still in the cloud after $WAIT s." >&2
  fi
  photos_shown=0
  if [ -n "$window" ]; then
    open_folder "$MOUNT/Photos" && photos_shown=1 || not_seen file-manager-photos.png "nautilus showing $MOUNT/Photos"
  fi
  # A file whose upload starts while the cloud is held (SIGSTOP): it stays uploading until the cloud goes on.
  printf 'Uploaded while you watch.\n' > "$MOUNT/Photos/Uploading.txt" || true
  cloud_stopped=$CLOUD_PID
  kill -STOP "$cloud_stopped"
  if wait_for_badge uploadIconBadge "$MOUNT/Photos/Uploading.txt"; then
    [ "$photos_shown" = 1 ] && screenshot file-manager-photos.png "Photos with Uploading.txt being uploaded"
  else
    not_seen file-manager-photos.png "the uploading badge of $MOUNT/Photos/Uploading.txt in the module's log"
  fi
  kill -CONT "$cloud_stopped"
  cloud_stopped=
  # A local folder of the demo's home, which the module offers to connect.
  menu_of "$HOME/Projects" file-manager-connect.png "the menu of $HOME/Projects, with \"Connect to Orvane...\""
  echo "Badges the module gave:"
  grep -h '\[BADGE\] set' "$SUPPORT"/logs/finder_sync*.log 2>/dev/null | sed -n 's/.*\(\[BADGE\] set.*\)/  \1/p' | sort -u || true
fi
echo "Press Ctrl-C to stop."
wait "$APP_PID" || true
