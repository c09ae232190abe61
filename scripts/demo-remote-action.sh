#!/usr/bin/env bash
# Queues a remote action against the client that scripts/run.sh runs: the fake cloud hands it to the
# client's device at its next poll of the device actions.
#   scripts/demo-remote-action.sh log-pull   the client sends its logs (the archive reaches the fake cloud)
#   scripts/demo-remote-action.sh wipe       the demo drive is signed out and removed, its local data gone
#   scripts/demo-remote-action.sh clear      nothing queued any more
# ORVANE_RUN_DIR names the run folder as for run.sh (default build/run).
set -euo pipefail
source "$(dirname "$0")/env.sh"
RUN=${ORVANE_RUN_DIR:-${ORVANE_BUILD_DIR:-$ORVANE_ROOT/build}/run}
file="$RUN/remote-actions.json"
[ -d "$RUN" ] || { echo "No run folder at $RUN: start scripts/run.sh first." >&2; exit 1; }
case "${1:-}" in
  log-pull) name=pullClientLogs ;;
  wipe) name=remotewipe ;;
  clear) echo '[]' > "$file.tmp" && mv "$file.tmp" "$file"; echo "Nothing queued."; exit 0 ;;
  *) echo "usage: scripts/demo-remote-action.sh log-pull|wipe|clear" >&2; exit 2 ;;
esac
# The demo account is the fake cloud's first user (id 1) in its one workgroup; each action has an id of its
# own, so the client carries it out once.
id="demo-$(date +%s)"
cat > "$file.tmp" <<JSON
[{"deviceAction": {"actionId": "$id", "actionName": "$name", "uid": 1, "workgroupId": "wg-1", "urgent": true},
  "userNameWorkgroupNamePair": {"userName": "demo", "workgroupName": "fake"}}]
JSON
mv "$file.tmp" "$file"
echo "Queued $name ($id); the client picks it up at its next poll of its device actions."
