#!/usr/bin/env bash
# Sequential reads of one large cloud file through the Orvane drive mounted from the fake cloud, against
# what a user would run instead, on the same machine in the same run:
#   - curl downloading the same file from the same fake cloud (the speed of the wire);
#   - rclone mounting the same folder served over HTTP on 127.0.0.1 (rclone serve http + rclone mount);
#   - a plain read of the local folder (the disk).
# The first read through a mount fetches from the server; the second comes from the mount's own cache.
# Prints MB/s for each and the ratios. Needs root (mounts, dropping the page cache), rclone and fuse3.
#   bench/Mount/mount-read-bench.sh [size in MiB, default 256]
# Uses the build in $ORVANE_BUILD_DIR (default build/, made by scripts/build.sh) through scripts/run.sh.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"

SIZE_MIB=${1:-256}
BUILD=${ORVANE_BUILD_DIR:-$ORVANE_ROOT/build}
CLOUD="$BUILD/tests/support/FakeCloud/FakeCloudServer"
for program in "$CLOUD" "$BUILD/App/OrvaneConnect" "$BUILD/FileSystem/Program/OrvaneDriveFS"; do
  [ -x "$program" ] || { echo "Missing $program: run scripts/build.sh first." >&2; exit 1; }
done
command -v rclone >/dev/null || { echo "rclone is not installed (scripts/install-deps.sh installs it)." >&2; exit 1; }

WORK=$(mktemp -d /tmp/orvane-mount-bench.XXXXXX)
ROOT="$WORK/cloud-root"
RCLONE_MOUNT="$WORK/rclone-mount"
mkdir -p "$ROOT" "$RCLONE_MOUNT"
head -c $((SIZE_MIB * 1024 * 1024)) /dev/urandom > "$ROOT/big.bin"

pids=()
cleanup() {
  trap - INT TERM EXIT
  mountpoint -q "$RCLONE_MOUNT" && fusermount3 -u -z "$RCLONE_MOUNT" 2>/dev/null || true
  for (( index=${#pids[@]}-1; index>=0; index-- )); do
    pid=${pids[index]}
    if [ "$pid" -gt 0 ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$WORK"
}
trap cleanup INT TERM EXIT

drop_caches() { sync; echo 3 > /proc/sys/vm/drop_caches 2>/dev/null || true; }

# MB/s of reading the whole file once.
read_mbps() {
  local file=$1 start end
  start=$(date +%s.%N)
  dd if="$file" of=/dev/null bs=1M status=none
  end=$(date +%s.%N)
  awk -v bytes=$((SIZE_MIB * 1024 * 1024)) -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", bytes / 1e6 / (e - s) }'
}

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  return 1
}

wait_for_file() {
  local file=$1
  for _ in $(seq 1 300); do [ -e "$file" ] && return 0; sleep 0.2; done
  echo "Timed out waiting for $file" >&2
  return 1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# 1. The wire: curl on a second fake cloud over the same folder (plain HTTP, no sign-in).
"$CLOUD" --root "$ROOT" > "$WORK/plain-cloud.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^http' "$WORK/plain-cloud.out" 2>/dev/null && break; sleep 0.1; done
PLAIN_URL=$(head -n 1 "$WORK/plain-cloud.out")
drop_caches
curl_mbps=$(curl -s -o /dev/null -w '%{speed_download}' "$PLAIN_URL/api/v1/fs-content/big.bin" |
  awk '{ printf "%.1f", $1 / 1e6 }')

# 2. rclone: the folder served over HTTP and mounted with rclone's full file cache.
port=$(free_port)
rclone serve http "$ROOT" --addr "127.0.0.1:$port" > "$WORK/rclone-serve.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
rclone mount :http: "$RCLONE_MOUNT" --http-url "http://127.0.0.1:$port" --read-only --vfs-cache-mode full \
  --cache-dir "$WORK/rclone-cache" > "$WORK/rclone-mount.out" 2>&1 &
pids+=($!)
wait_for_file "$RCLONE_MOUNT/big.bin"
drop_caches
rclone_cold=$(read_mbps "$RCLONE_MOUNT/big.bin")
drop_caches
rclone_warm=$(read_mbps "$RCLONE_MOUNT/big.bin")

# 3. Orvane: the application, the drive and its daemon as scripts/run.sh starts them.
ORVANE_RUN_DIR="$WORK" ORVANE_BUILD_DIR="$BUILD" setsid "$ORVANE_ROOT/scripts/run.sh" --no-build \
  > "$WORK/run.out" 2>&1 &
pids+=($!)
ORVANE_FILE="$WORK/home/Orvane/Demo/big.bin"
wait_for_file "$ORVANE_FILE" || { cat "$WORK/run.out" >&2; exit 1; }
drop_caches
orvane_cold=$(read_mbps "$ORVANE_FILE")
drop_caches
orvane_warm=$(read_mbps "$ORVANE_FILE")

# 4. The local disk.
drop_caches
local_mbps=$(read_mbps "$ROOT/big.bin")

echo "Sequential read of a $SIZE_MIB MiB file (MB/s):"
printf '  %-34s %10s\n' "curl from the fake cloud" "$curl_mbps" \
  "rclone mount, first read" "$rclone_cold" "rclone mount, second read" "$rclone_warm" \
  "Orvane drive, first read" "$orvane_cold" "Orvane drive, second read" "$orvane_warm" \
  "local folder" "$local_mbps"
echo "Ratios:"
printf '  %-34s %10s\n' "Orvane first read / curl" "$(ratio "$orvane_cold" "$curl_mbps")" \
  "Orvane first read / rclone first" "$(ratio "$orvane_cold" "$rclone_cold")" \
  "Orvane second read / rclone second" "$(ratio "$orvane_warm" "$rclone_warm")" \
  "Orvane second read / local folder" "$(ratio "$orvane_warm" "$local_mbps")"
