#!/usr/bin/env bash
# Queues a remote action against the client that scripts/run.sh runs: the fake cloud hands it to the
# client's device at its next poll of the device actions.
#   scripts/demo-remote-action.sh log-pull   the client sends its logs (the archive reaches the fake cloud)
#   scripts/demo-remote-action.sh wipe       the demo drive is signed out and removed, its local data gone
#   scripts/demo-remote-action.sh clear      nothing queued any more
# It waits (up to 90 s) until the client has confirmed the action to the fake cloud, says so and empties
# the queue: like the service, the fake cloud would hand a queued action out at every poll until then.
# It finds the demo that runs by itself: the run folder of the fake cloud that scripts/run.sh started
# (whatever ORVANE_RUN_DIR that run was given). ORVANE_RUN_DIR chooses one when several demos run; with
# none running, it is the folder run.sh uses (default build/run).
set -euo pipefail
source "$(dirname "$0")/env.sh"

# The run folders of the demos that run: each one's fake cloud was started with its remote-actions file
# in the run folder, which also holds the demo account's password.
running_runs() {
  local cmdline argument next
  for cmdline in /proc/[0-9]*/cmdline; do
    local arguments=()
    mapfile -d '' -t arguments 2>/dev/null < "$cmdline" || continue
    [ "${#arguments[@]}" -gt 0 ] && [ "${arguments[0]##*/}" = FakeCloudServer ] || continue
    next=0
    for argument in "${arguments[@]}"; do
      if [ "$next" = 1 ]; then
        local folder
        # A relative path is the fake cloud's own folder's.
        case "$argument" in /*) ;; *) argument="$(readlink "${cmdline%/cmdline}/cwd" 2>/dev/null)/$argument" ;; esac
        folder=$(dirname "$argument")
        [ -s "$folder/demo-password" ] && echo "$folder"
        break
      fi
      [ "$argument" = --remote-actions-file ] && next=1
    done
  done | sort -u
}
if [ -n "${ORVANE_RUN_DIR:-}" ]; then
  RUN=$ORVANE_RUN_DIR
else
  mapfile -t runs < <(running_runs)
  if [ "${#runs[@]}" -eq 1 ]; then
    RUN=${runs[0]}
  elif [ "${#runs[@]}" -gt 1 ]; then
    echo "Several demos run; choose one with ORVANE_RUN_DIR=<run folder>:" >&2
    printf '  %s\n' "${runs[@]}" >&2
    exit 1
  else
    RUN=${ORVANE_BUILD_DIR:-$ORVANE_ROOT/build}/run
  fi
fi
file="$RUN/remote-actions.json"
[ -d "$RUN" ] || { echo "No run folder at $RUN: start scripts/run.sh first." >&2; exit 1; }
echo "Demo run folder: $RUN"
case "${1:-}" in
  log-pull) name=pullClientLogs ;;
  wipe) name=remotewipe ;;
  clear) echo '[]' > "$file.tmp" && mv "$file.tmp" "$file"; echo "Nothing queued."; exit 0 ;;
  *) echo "usage: scripts/demo-remote-action.sh log-pull|wipe|clear" >&2; exit 2 ;;
esac
# An action is meant for one device: the one the client asks the actions of (its requests to the fake
# cloud are logged by run.sh).
device=$(sed -n 's#^.*/rest/public/1\.0/devicetracking/\([^/? ]*\).*$#\1#p' "$RUN/cloud-requests.log" 2>/dev/null | tail -n 1)
[ -n "$device" ] || { echo "The client has not asked for its device actions yet (see $RUN/cloud-requests.log): try again in a few seconds." >&2; exit 1; }
# The demo account is the fake cloud's first user (id 1) in its one workgroup; each action has an id of its
# own, so the client carries it out once.
id="demo-$(date +%s)"
cat > "$file.tmp" <<JSON
[{"deviceAction": {"actionId": "$id", "actionName": "$name", "deviceId": "$device", "uid": 1, "workgroupId": "wg-1", "urgent": true},
  "userNameWorkgroupNamePair": {"userName": "demo", "workgroupName": "fake"}}]
JSON
log="$RUN/cloud-requests.log"
before=$(wc -l < "$log")
mv "$file.tmp" "$file"
echo "Queued $name ($id) for device $device; the client picks it up at its next poll of its device actions."
# The requests since the action was queued (method and path, tab-separated).
since() { tail -n "+$((before + 1))" "$log" | cut -f 1,2; }
done=0
for _ in $(seq 1 90); do
  case "$name" in
    # The archive goes up (POST /uploadClientLog), then the client reports the pull done.
    pullClientLogs) since | grep -qF "/v5/email_to_support" && done=1 ;;
    # The client acknowledges the wipe, then reports it done once the drive is gone.
    remotewipe) [ "$(since | grep -cF "/action/remotewipe/$id")" -ge 2 ] && done=1 ;;
  esac
  [ "$done" = 1 ] && break
  sleep 1
done
echo '[]' > "$file.tmp" && mv "$file.tmp" "$file"
if [ "$done" != 1 ]; then
  echo "The client did not confirm $name within 90 s (see $log and the client's logs); nothing queued any more." >&2
  exit 1
fi
case "$name" in
  pullClientLogs)
    bytes=$(tail -n "+$((before + 1))" "$log" | awk -F '\t' '$2 == "/uploadClientLog" { bytes = $4 } END { print bytes }')
    echo "Log pull done: the client's log archive reached the fake cloud (POST /uploadClientLog, ${bytes:-?} bytes)." ;;
  remotewipe)
    echo "Remote wipe done: the drive is signed out and removed, its local data deleted (orvanecli drives list)." ;;
esac
