#!/usr/bin/env bash
# scripts/run.sh on one run folder as a user runs it again: the demo started, its application killed
# (kill -9, its drive left mounted by the orphaned daemon), run.sh started again on the same folder, which
# starts and prints the drive connected; run.sh refused on the folder while that run's application runs,
# with --fresh too; the application killed again and run.sh --fresh, which ends the leftover daemon and
# sync engine and unmounts the drive before it removes the folder. The demo's programs run with the leak
# check on, and none reports a leak. Every process and mount of the test's runs goes at its end, also on
# failure.
#   run-restart-test.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/orvane-run-restart-XXXXXX)
RUN="$WORK/run"
export ORVANE_BUILD_DIR="$BUILD" ORVANE_RUN_DIR="$RUN"
# How long a demo may take to start under the sanitizers on a loaded machine.
START_WAIT=240
SUPPORT="$RUN/data/OrvaneConnect"
ENGINE="$BUILD/tests/support/FakeSyncEngine/FakeSyncService"

groups=()
# identity PID: the process's number and start time (the kernel's, in clock ticks), which no later
# process of that number has; empty when it is gone.
identity() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  read -r -a fields <<< "${stat##*) }"
  echo "$1:${fields[19]}"
}
# running IDENTITY...: true when one of the processes still runs.
running() {
  local each
  for each in "$@"; do [ "$(identity "${each%%:*}")" = "$each" ] && return 0; done
  return 1
}
fail() { echo "FAILED: $*" >&2; for log in "$WORK"/run-*.out; do echo "--- $log" >&2; tail -n 30 "$log" >&2; done; exit 1; }
# The run's leftover programs: the drive daemons holding their locks, the engine its pid file names.
leftovers() {
  local lock pid start
  for lock in "$SUPPORT"/data/*/OrvaneDriveFS.lock; do
    [ -e "$lock" ] && ! flock --nonblock --shared "$lock" true 2>/dev/null && tr -dc '0-9' < "$lock" && echo
  done
  if [ -s "$SUPPORT/SyncService.pid" ] && read -r pid start < "$SUPPORT/SyncService.pid"; then
    [ "$(identity "$pid")" = "$pid:$start" ] && [ "$(readlink "/proc/$pid/exe")" = "$ENGINE" ] && echo "$pid"
  fi
  return 0
}
# The leftovers' identities.
leftover_identities() { local pid; for pid in $(leftovers); do identity "$pid"; done; }
# The FUSE mounts of the run's home, as run.sh lists them.
source "$ROOT/scripts/fuse-mounts.sh"
run_mounts() { fuse_mounts_below "$(realpath -m "$RUN")/home/Orvane"; }
cleanup() {
  local group pid target
  for group in "${groups[@]}"; do kill -KILL -- "-$group" 2>/dev/null || true; done
  for pid in $(leftovers); do kill -KILL "$pid" 2>/dev/null || true; done
  run_mounts | while IFS= read -r target; do
    fusermount3 -u -z "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
  done
  rm -rf --one-file-system "$WORK"
}
trap cleanup EXIT

# start_demo NAME [ARGS...]: run.sh in a session of its own, its output in run-NAME.out; waits until it says
# the demo runs, and sets DEMO (run.sh's pid) and APP (the application's).
start_demo() {
  local name=$1; shift
  local out="$WORK/run-$name.out"
  setsid "$ROOT/scripts/run.sh" --no-build "$@" > "$out" 2>&1 < /dev/null &
  DEMO=$!
  groups+=("$DEMO")
  local deadline=$((SECONDS + START_WAIT))
  until grep -q "^Press Ctrl-C to stop." "$out"; do
    kill -0 "$DEMO" 2>/dev/null || fail "run.sh $* ($name) ended before the demo ran"
    [ "$SECONDS" -lt "$deadline" ] || fail "run.sh $* ($name) did not start the demo within $START_WAIT s"
    sleep 0.5
  done
  APP=$(sed -n 's/^OrvaneConnect is running (pid \([0-9]*\)).*/\1/p' "$out" | tail -n 1)
  [ -n "$APP" ] || fail "run.sh ($name) named no application"
  grep -q '"status" : "Connected"' "$out" || fail "run.sh ($name) did not print the drive connected"
  ! grep -q '"status" : "Disconnected"' "$out" || fail "run.sh ($name) printed the drive disconnected"
}
# kill_application: kill -9 of the demo's application; run.sh ends with it (bounded).
kill_application() {
  kill -KILL "$APP"
  local deadline=$((SECONDS + 60))
  while kill -0 "$DEMO" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "run.sh did not end after its application was killed"
    sleep 0.2
  done
}

start_demo first --fresh
kill_application
[ -n "$(run_mounts)" ] || fail "the killed application's drive was not left mounted: the case is not reproduced"
orphans=$(leftover_identities)
[ "$(wc -w <<< "$orphans")" = 2 ] || fail "not a daemon and an engine left running by the killed application: $orphans"

# Started again on the same folder: the orphaned daemon's mount is no run.
start_demo again
! running $orphans || fail "a program the killed application left still runs: $orphans"
# The folder in use: refused, with --fresh too, and nothing of it removed.
for arguments in "" "--fresh"; do
  if "$ROOT/scripts/run.sh" --no-build $arguments > "$WORK/refused.out" 2>&1 < /dev/null; then
    fail "run.sh $arguments started on a folder whose application runs"
  fi
  grep -q "OrvaneConnect still runs on $RUN" "$WORK/refused.out" || fail "run.sh $arguments: $(cat "$WORK/refused.out")"
  [ -s "$SUPPORT/clientid.plist" ] || fail "run.sh $arguments removed the folder in use"
done

# Killed again, then --fresh: the leftovers end and the drive is unmounted before the folder goes.
kill_application
orphans=$(leftover_identities)
[ "$(wc -w <<< "$orphans")" = 2 ] || fail "not a daemon and an engine left running by the killed application: $orphans"
start_demo fresh --fresh
grep -q "^Ending the drive daemon left running" "$WORK/run-fresh.out" || fail "run.sh --fresh did not end the leftover daemon"
grep -q "^Ending the sync engine left running" "$WORK/run-fresh.out" || fail "run.sh --fresh did not end the leftover engine"
! running $orphans || fail "a program the killed application left still runs: $orphans"
[ "$(run_mounts | wc -l)" = 1 ] || fail "not one mount of the drive: $(run_mounts)"

# A user's stop: everything of the run ends.
kill -TERM "$DEMO"
deadline=$((SECONDS + 120))
while kill -0 "$DEMO" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "run.sh did not stop on TERM"
  sleep 0.2
done
[ -z "$(run_mounts)" ] || fail "the drive stayed mounted after run.sh stopped"
# The leak check stays on for the demo's programs: one ended by kill -9 reports nothing, and what ended
# by itself or on TERM (the application, the daemons, the engine, the fake cloud, the tool) left no leak
# but those scripts/lsan.supp names with their reasons.
leaks=$(grep -l "ERROR: LeakSanitizer" "$WORK"/run-*.out "$RUN"/*.out "$SUPPORT"/Logs -r 2>/dev/null || true)
[ -z "$leaks" ] || { for log in $leaks; do echo "--- $log" >&2; grep -A 30 "ERROR: LeakSanitizer" "$log" >&2; done; fail "a program of the demo leaked"; }
echo "run.sh restarts after a killed application and --fresh ends what it left"
