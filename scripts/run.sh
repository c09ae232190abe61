#!/usr/bin/env bash
# Installs what is needed, builds, and starts the most complete program the project has so far.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/build.sh"
for program in App/OrvaneConnect tests/support/FakeCloud/FakeCloudServer; do
  if [ -x "$ORVANE_ROOT/build/$program" ]; then
    echo "Starting $program"
    if [ "$program" = tests/support/FakeCloud/FakeCloudServer ] && [ $# -eq 0 ]; then
      # Until the application exists: serve a local cloud from a folder of the build tree.
      mkdir -p "$ORVANE_ROOT/build/cloud-root"
      set -- --root "$ORVANE_ROOT/build/cloud-root"
    fi
    exec "$ORVANE_ROOT/build/$program" "$@"
  fi
done
echo "Nothing to run yet: the build has no program." >&2
exit 1
