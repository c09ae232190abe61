#!/usr/bin/env bash
# The Orvane drive against what a user would run instead, on this machine in one run, everything over
# TLS on 127.0.0.1 and under one temporary folder:
#   - Orvane: the fake cloud with a demo account, OrvaneConnect with a drive for it (added by orvanecli's
#     sign-in) and the OrvaneDriveFS daemon it starts, mounted at <home>/Orvane/Demo;
#   - rclone: `rclone serve webdav` of the same folder and `rclone mount` of it with the full VFS cache;
#   - passthrough: libfuse3's own passthrough example (passthrough.c, compiled here from the source
#     Debian's libfuse3-dev ships; it mirrors "/" and keeps no attributes cached) over the same local
#     folder. (The low-level passthrough_ll holds a descriptor for every file it looked up, so it cannot
#     stat 100,000 files under a 20,000 descriptor limit.)
#   - curl: the same downloads and uploads straight to the fake cloud.
# Measured: sequential read of a large file, first read (cold) and second read (warm, from the mount's own
# cache; the kernel's page cache is dropped before every timed read); 4 KiB random reads of another file
# (bytes the server sent per byte read: the fake cloud's request log; rclone serve logs no byte counts, so
# the bytes its process wrote, /proc/<pid>/io); stat of many files (first listing, warm, and after the
# daemon or app restarted); an upload through the mount whose daemon is killed (SIGKILL) half way (bytes
# sent again after the restart, beyond what was still missing); many small files written through the mount
# until the server holds them, and one large file the same, against curl -T of the same data (for Orvane
# also the part of it the upload engine waited between the version copy and the upload's readiness, the
# part it took to prepare chunk 1 and the part it spent sending the chunks, read from its event log).
# Prints one table of the figures and the ratios Orvane / other.
#
#   bench/Mount/mount-bench.sh [--quick] [--read-mib N] [--random-mib N] [--random-reads N]
#                              [--stat-files N] [--upload-mib N] [--small-files N] [--small-kib N] [--small-jobs N]
#                              [--timeout SECONDS] [--only orvane,rclone,passthrough,curl]
#                              [--cases read,random,stat,small,large,killed,restart] [--runs N]
# Defaults: a 1 GiB read, 2000 random reads of a 256 MiB file, 100,000 files, a 2 GiB upload, 1,000 files
# of 16 KiB. --quick: 32 MiB, 200 reads of 32 MiB, 2,000 files, 384 MiB (three of the drive's 128 MiB
# upload chunks, so the kill comes after one was acknowledged), 50 files (a few minutes).
# --timeout bounds each wait (default 900 s); --only runs some of the four (default all); --cases measures
# some of the cases (default all; "stat" is the first and the warm stat, "restart" the stat after a
# restart); --small-jobs writes the small files with N copies at once (default 1: one cp of them all; curl
# then sends N at once too); --runs repeats the small-file and large-file cases N times (each into a new folder) and
# reports the median. Needs root (mounts, dropping the page cache), rclone, fuse3,
# libfuse3-dev, a C compiler and the build in $ORVANE_BUILD_DIR (default build/, made by scripts/build.sh;
# only FakeCloudServer, OrvaneConnect, OrvaneDriveFS and orvanecli are needed). The temporary folder is
# made under $ORVANE_BENCH_TMP (default /tmp) and needs about 2 x read + 12 x upload of free space.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"

READ_MIB=1024 RANDOM_MIB=256 RANDOM_READS=2000 STAT_FILES=100000 UPLOAD_MIB=2048 SMALL_FILES=1000 SMALL_KIB=16 SMALL_JOBS=1
TIMEOUT=900
ONLY=orvane,rclone,passthrough,curl
CASES=read,random,stat,small,large,killed,restart
RUNS=1
usage() { sed -n '/^#   bench/,/^# --timeout/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) READ_MIB=32 RANDOM_MIB=32 RANDOM_READS=200 STAT_FILES=2000 UPLOAD_MIB=384 SMALL_FILES=50 ;;
    --read-mib) READ_MIB=${2:?}; shift ;;
    --random-mib) RANDOM_MIB=${2:?}; shift ;;
    --random-reads) RANDOM_READS=${2:?}; shift ;;
    --stat-files) STAT_FILES=${2:?}; shift ;;
    --upload-mib) UPLOAD_MIB=${2:?}; shift ;;
    --small-files) SMALL_FILES=${2:?}; shift ;;
    --small-kib) SMALL_KIB=${2:?}; shift ;;
    --small-jobs) SMALL_JOBS=${2:?}; shift ;;
    --timeout) TIMEOUT=${2:?}; shift ;;
    --only) ONLY=${2:?}; shift ;;
    --cases) CASES=${2:?}; shift ;;
    --runs) RUNS=${2:?}; shift ;;
    *) usage ;;
  esac
  shift
done
for number in "$READ_MIB" "$RANDOM_MIB" "$RANDOM_READS" "$STAT_FILES" "$UPLOAD_MIB" "$SMALL_FILES" "$SMALL_KIB" "$SMALL_JOBS" "$TIMEOUT" "$RUNS"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { echo "Sizes and counts are positive whole numbers." >&2; usage; }
done

want() { [[ ",$ONLY," == *",$1,"* ]]; }
measure() { [[ ",$CASES," == *",$1,"* ]]; }

BUILD=${ORVANE_BUILD_DIR:-$ORVANE_ROOT/build}
CLOUD="$BUILD/tests/support/FakeCloud/FakeCloudServer"
APP="$BUILD/App/OrvaneConnect"
CLI="$BUILD/CLI/orvanecli"
DAEMON="$BUILD/FileSystem/Program/OrvaneDriveFS"
programs=("$CLOUD")
want orvane && programs+=("$APP" "$CLI" "$DAEMON")
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "Missing $program: run scripts/build.sh first." >&2; exit 1; }
done
for tool in rclone curl fusermount3 openssl cc pkg-config perl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)." >&2; exit 1; }
done
EXAMPLES=/usr/share/doc/libfuse3-dev/examples
[ -f "$EXAMPLES/passthrough.c" ] || { echo "libfuse3-dev's passthrough example is missing." >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "Run as root (mounts, dropping the page cache)." >&2; exit 1; }

WORK=$(mktemp -d "${ORVANE_BENCH_TMP:-/tmp}/orvane-mount-bench.XXXXXX")
ROOT="$WORK/cloud-root"
DATA="$WORK/data"
RCLONE_MNT="$WORK/rclone-mount"
PASS_MNT="$WORK/passthrough-mount"
PASS="$PASS_MNT"  # the passthrough mirrors "/": the cloud's folder is at $PASS$ROOT
O="$WORK/orvane"  # the application's home and state
ORVANE_MNT="$O/home/Orvane/Demo"
REQUEST_LOG="$WORK/cloud-requests.log"
mkdir -p "$ROOT" "$DATA" "$RCLONE_MNT" "$PASS_MNT" "$WORK/tls"
echo "Working in $WORK"

# ---------------------------------------------------------------------------------------------------
declare -A R  # results: R[measure,who]

# ---------------------------------------------------------------------------------------------------
# Children and mounts, all stopped on exit or Ctrl-C.
pids=()           # every background child, in start order
APP_PID=0 SERVE_PID=0 RCLONE_PID=0 PASS_PID=0 CLOUD_PID=0
stop_pid() {  # stop_pid PID: TERM, a bounded wait, then KILL
  local pid=$1
  [ "$pid" -gt 0 ] 2>/dev/null || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
# Mounted, even when its process is gone (a dead FUSE mount fails stat, so mountpoint(1) misses it).
is_mounted() { awk -v dir="$1" '$2 == dir { found = 1 } END { exit !found }' /proc/self/mounts; }
unmount() {
  is_mounted "$1" || return 0
  fusermount3 -u "$1" 2>/dev/null || fusermount3 -u -z "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
}
cleanup() {
  local status=$?
  trap - INT TERM EXIT
  if [ "$status" != 0 ] && [ "${TABLE_PRINTED:-1}" = 0 ]; then
    echo "A case failed (exit status $status): the table shows what was measured before it." >&2
    print_table || true
  fi
  # The application first: it unmounts its drive and stops the daemon.
  stop_pid "$APP_PID"
  stop_daemons
  unmount "$ORVANE_MNT"
  unmount "$RCLONE_MNT"
  unmount "$PASS_MNT"
  for (( index=${#pids[@]}-1; index>=0; index-- )); do stop_pid "${pids[index]}"; done
  if [ "${ORVANE_BENCH_KEEP:-0}" = 1 ] || [ "$status" != 0 ]; then
    # The logs stay for a look; the large data goes.
    rm -rf "$DATA" "$ROOT" "$WORK/rclone-cache"
    find "$WORK" -xdev -type f -size +4M -delete 2>/dev/null || true
    rm -f "$WORK/demo-password" "$WORK/curl-auth.conf" "$WORK/curl-signin.conf" "$WORK/tls/cloud.key"
    echo "Kept the logs in $WORK (remove it when done)." >&2
  else
    rm -rf "$WORK"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The daemons the application started (they may run in a group of their own, so they are stopped one by
# one): the processes that run this build's OrvaneDriveFS program (/proc/PID/exe, which a process keeps
# whatever name it shows) and are the application's children, or (should a daemon ever be started through
# another process) run with this benchmark's home. Not by the process name alone: a daemon that
# re-executes itself may show another one.
daemon_pids() {
  [ "$APP_PID" -gt 0 ] || return 0
  local program entry pid parent
  program=$(readlink -f "$DAEMON")
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    [ "$(readlink "$entry/exe" 2>/dev/null)" = "$program" ] || continue
    parent=$(awk '/^PPid:/ { print $2 }' "$entry/status" 2>/dev/null)
    if [ "$parent" = "$APP_PID" ] || tr '\0' '\n' < "$entry/environ" 2>/dev/null | grep -qxF "HOME=$O/home"; then
      echo "$pid"
    fi
  done
}
KNOWN_DAEMONS=()
stop_daemons() {
  local pid
  for pid in "${KNOWN_DAEMONS[@]}"; do
    [ "$pid" -gt 0 ] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  done
  return 0
}

# ---------------------------------------------------------------------------------------------------
# Small helpers.
now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.3f", e - s }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
drop_caches() { sync; echo 3 > /proc/sys/vm/drop_caches 2>/dev/null || true; }
mbps() { awk -v b="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%.1f", b / 1e6 / t; else print "n/a" }'; }
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
written_bytes() { awk '/^wchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }
read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }

# wait_until SECONDS DESCRIPTION COMMAND...: polls the command until it succeeds (bounded).
wait_until() {
  local seconds=$1 what=$2; shift 2
  local deadline=$(( $(date +%s) + seconds ))
  until "$@"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then echo "Timed out after ${seconds}s waiting for $what." >&2; return 1; fi
    sleep 0.05
  done
}
exists() { [ -e "$1" ]; }
has_size() { [ "$(file_size "$1")" = "$2" ]; }
# all_sized DIR COUNT BYTES: the folder holds COUNT regular files of BYTES each.
all_sized() { [ "$(find "$1" -maxdepth 1 -type f -size "${3}c" 2>/dev/null | wc -l)" -ge "$2" ]; }

# copy_small DIR: the small files copied into DIR, by one cp or by SMALL_JOBS of them at once.
copy_small() {
  if [ "$SMALL_JOBS" = 1 ]; then
    cp "$DATA"/small/* "$1"
  else
    printf '%s\0' "$DATA"/small/* |
      xargs -0 -P "$SMALL_JOBS" -n $(( (SMALL_FILES + SMALL_JOBS - 1) / SMALL_JOBS )) cp -t "$1"
  fi
}

# read_file FILE BYTES: MB/s of one sequential read of the whole file, the page cache dropped first.
read_file() {
  drop_caches
  local start
  start=$(now)
  dd if="$1" of=/dev/null bs=1M status=none
  mbps "$2" "$(since "$start")"
}

# random_reads FILE: RANDOM_READS reads of 4 KiB at the same pseudo-random 4 KiB-aligned offsets each
# time; prints the seconds taken.
random_reads() {
  drop_caches
  local start
  start=$(now)
  perl -e '
    my ($file, $count, $blocks) = @ARGV;
    open(my $fh, "<:raw", $file) or die "$file: $!\n";
    srand(42);
    for (1 .. $count) {
      my $offset = int(rand($blocks)) * 4096;
      sysseek($fh, $offset, 0) or die "seek: $!\n";
      my $got = sysread($fh, my $buffer, 4096);
      die "short read at $offset\n" unless defined $got && $got == 4096;
    }' "$1" "$RANDOM_READS" $(( RANDOM_MIB * 256 ))
  since "$start"
}

# stat_tree DIR: seconds to list DIR's tree and stat every entry; checks that every file was seen.
stat_tree() {
  local start count
  start=$(now)
  count=$(find "$1" -type f -printf '%s\n' 2> "$WORK/stat-errors.txt" | wc -l)
  local took
  took=$(since "$start")
  if [ "$count" != "$STAT_FILES" ]; then
    echo "stat of $1 saw $count files, not $STAT_FILES; the first errors:" >&2
    head -n 3 "$WORK/stat-errors.txt" >&2
    return 1
  fi
  echo "$took"
}

# Bytes the fake cloud sent for downloads of PATH, and received for uploads of PATH, in the request log
# from line FROM on (lines: method, path, range, request bytes, status, response bytes).
log_lines() { wc -l < "$REQUEST_LOG"; }
log_sent() {
  awk -F'\t' -v from="$2" -v path="/api/v1/fs-content$1" \
    'NR > from && $1 == "GET" && $2 == path && $6 != "-" { total += $6 } END { printf "%.0f", total }' "$REQUEST_LOG"
}
log_received() {
  awk -F'\t' -v from="$2" -v a="/api/v1/fs-content$1" -v b="/api/v1/fs-content-chunked$1" \
    'NR > from && $1 == "POST" && ($2 == a || $2 == b) { total += $4 } END { printf "%.0f", total }' "$REQUEST_LOG"
}

# ---------------------------------------------------------------------------------------------------
# The table of what was measured, with the goals: printed at the end, and by the exit handler when a case
# failed on the way (what was measured before it is shown; the rest is n/a).
TABLE_PRINTED=0
ratio() {  # ratio A B: A / B, or n/a
  awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2f", a / b; else print "n/a" }'
}
v() { echo "${R[$1,$2]:-n/a}"; }
row() {  # row LABEL UNIT KEY
  local o r p c
  o=$(v "$3" orvane) r=$(v "$3" rclone) p=$(v "$3" pass) c=$(v "$3" curl)
  printf '%-34s %-12s %9s %9s %9s %9s   %8s %8s %8s\n' "$1" "$2" "$o" "$r" "$p" "$c" \
    "$(ratio "$o" "$r")" "$(ratio "$o" "$p")" "$(ratio "$o" "$c")"
}
print_table() {
  [ "$TABLE_PRINTED" = 0 ] || return 0
  TABLE_PRINTED=1
  echo
  echo "Orvane drive against rclone mount (full VFS cache, of rclone serve webdav), libfuse3's passthrough.c of"
  echo "a local folder, and curl to the fake cloud; all over TLS on 127.0.0.1 (passthrough: local)."
  echo "Sizes: read $READ_MIB MiB; $RANDOM_READS random 4 KiB reads of a $RANDOM_MIB MiB file; $STAT_FILES files;"
  echo "upload $UPLOAD_MIB MiB; $SMALL_FILES small files of $SMALL_KIB KiB ($SMALL_JOBS at once). The ratio columns are Orvane / other."
  printf '%-34s %-12s %9s %9s %9s %9s   %8s %8s %8s\n' "measure" "unit" "Orvane" "rclone" "passthru" "curl" \
    "/rclone" "/passthru" "/curl"
  row "sequential read, first (cold)" "MB/s up" seq_cold
  row "sequential read, second (warm)" "MB/s up" seq_warm
  row "4 KiB random reads" "s down" rand_time
  row "  bytes fetched per byte read" "ratio down" rand_bytes
  row "stat all files, first listing" "s down" stat_first
  row "stat all files, warm" "s down" stat_warm
  row "stat all files, after restart" "s down" stat_restart
  row "small files until uploaded" "s down" small
  row "  of which writing them" "s down" small_write
  row "large file until uploaded" "s down" upload
  row "  of which writing it" "s down" upload_write
  row "  of which waiting to be ready" "s down" upload_ready_wait
  row "  of which preparing chunk 1" "s down" upload_first_chunk
  row "  of which sending the chunks" "s down" upload_sending
  row "killed upload: sent before kill" "x file" sent_before
  row "killed upload: sent again" "x file down" resent
  row "  the same, from the request log" "x file down" resent_log
  echo "(up: higher is better; down: lower is better. Killed upload: Orvane's daemon got SIGKILL once the cloud had"
  echo " received half the file, and ${R[restart_how,orvane]:-n/a}; rclone's mount process got SIGKILL and was"
  echo " mounted again. \"Sent again\": bytes the server received after the restart beyond what it still lacked.)"
  print_goals
}

# goal LABEL VERDICT FIGURE: one line of the goals.
goal() { printf '  %-62s %-13s %s\n' "$1" "$2" "$3"; }
# check A OP B: "holds" or "misses" (A OP B, numbers), "not measured" when either is missing.
check() {
  awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
    if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) { print "not measured"; exit }
    ok = (op == ">=") ? (a + 0 >= b + 0) : (op == "<=") ? (a + 0 <= b + 0) : (a + 0 < b + 0)
    print ok ? "holds" : "misses" }'
}
print_goals() {
  local cold speed_curl speed_rclone small stat_rclone
  echo
  echo "Goals (Orvane against the others, this run):"
  cold=$(ratio "$(v seq_cold orvane)" "$(v seq_cold pass)")
  goal "first sequential read >= 0.8 of the passthrough's MB/s" "$(check "$cold" ">=" 0.8)" "ratio $cold"
  stat_rclone=$(ratio "$(v stat_first orvane)" "$(v stat_first rclone)")
  goal "stat of every file, first listing: at most rclone's time" "$(check "$stat_rclone" "<=" 1)" "ratio $stat_rclone"
  # Speeds of the large upload: the inverse of the times.
  speed_curl=$(ratio "$(v upload curl)" "$(v upload orvane)")
  goal "large file until held: >= 0.75 of curl's speed" "$(check "$speed_curl" ">=" 0.75)" "speed ratio $speed_curl"
  speed_rclone=$(ratio "$(v upload rclone)" "$(v upload orvane)")
  goal "large file until held: ahead of rclone" "$(check 1 "<" "$speed_rclone")" "speed ratio $speed_rclone"
  small=$(ratio "$(v small orvane)" "$(v small curl)")
  goal "small files until held: at most 3 times curl's time" "$(check "$small" "<=" 3)" "ratio $small"
}

# ---------------------------------------------------------------------------------------------------
# Data, made once: the cloud's folder (a file to read in sequence, one to read at random, the stat
# tree, the folders uploads go to) and the local files to upload.
echo "Making the data..."
# (The mounts are known to be up once big.bin shows, so it is made, small, even when reads are not measured.)
if measure read; then head -c $(( READ_MIB * 1048576 )) /dev/urandom > "$ROOT/big.bin"; else head -c 4096 /dev/urandom > "$ROOT/big.bin"; fi
measure random && head -c $(( RANDOM_MIB * 1048576 )) /dev/urandom > "$ROOT/random.bin"
if measure stat || measure restart; then
  for (( folder=0; folder * 1000 < STAT_FILES; folder++ )); do
    in_folder=$(( STAT_FILES - folder * 1000 < 1000 ? STAT_FILES - folder * 1000 : 1000 ))
    mkdir -p "$ROOT/stat/d$folder"
    (cd "$ROOT/stat/d$folder" && seq -f 'f%04g' 0 $(( in_folder - 1 )) | xargs touch)
  done
fi
for who in orvane rclone curl; do
  for (( run=1; run <= RUNS; run++ )); do mkdir -p "$ROOT/up-$who/small$run"; done
done
if measure large || measure killed; then head -c $(( UPLOAD_MIB * 1048576 )) /dev/urandom > "$DATA/upload.bin"; fi
mkdir -p "$DATA/small"
if measure small; then
  for (( index=0; index < SMALL_FILES; index++ )); do
    head -c $(( SMALL_KIB * 1024 )) /dev/urandom > "$DATA/small/s$index.bin"
  done
fi
UPLOAD_BYTES=$(( UPLOAD_MIB * 1048576 ))
SMALL_BYTES=$(( SMALL_KIB * 1024 ))
READ_BYTES=$(( READ_MIB * 1048576 ))
RANDOM_BYTES=$(( RANDOM_READS * 4096 ))

# One certificate for every server here, and the demo account's password (kept in a file, mode 0600).
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$WORK/tls/cloud.key" -out "$WORK/tls/cloud.pem" 2>/dev/null
chmod 600 "$WORK/tls/cloud.key"
(umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$WORK/demo-password")

if want passthrough; then
  echo "Compiling libfuse3's passthrough example..."
  cc -O2 -DHAVE_UTIMENSAT -DHAVE_SETXATTR -DHAVE_POSIX_FALLOCATE -I"$EXAMPLES" "$EXAMPLES/passthrough.c" \
    -o "$WORK/passthrough" $(pkg-config --cflags --libs fuse3)
fi

# ---------------------------------------------------------------------------------------------------
# The servers: the fake cloud (TLS, sign-in required, request log) and rclone's WebDAV server of the same
# folder (TLS, the same certificate).
"$CLOUD" --root "$ROOT" --cert "$WORK/tls/cloud.pem" --key "$WORK/tls/cloud.key" --require-auth \
  --user-password-file "demo:$WORK/demo-password" --request-log "$REQUEST_LOG" > "$WORK/cloud.out" 2>&1 &
CLOUD_PID=$!; pids+=("$CLOUD_PID")
cloud_started() { case "$(head -n 1 "$WORK/cloud.out" 2>/dev/null)" in https://*) return 0 ;; esac; return 1; }
wait_until 30 "the fake cloud" cloud_started || { cat "$WORK/cloud.out" >&2; exit 1; }
CLOUD_URL=$(head -n 1 "$WORK/cloud.out")
CLOUD_DOMAIN=${CLOUD_URL#https://}

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$(( 20000 + RANDOM % 20000 ))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}
if want rclone; then
SERVE_PORT=$(free_port)
SERVE_URL="https://127.0.0.1:$SERVE_PORT"
rclone serve webdav "$ROOT" --addr "127.0.0.1:$SERVE_PORT" --cert "$WORK/tls/cloud.pem" --key "$WORK/tls/cloud.key" \
  > "$WORK/rclone-serve.out" 2>&1 &
SERVE_PID=$!; pids+=("$SERVE_PID")
serve_started() { curl -s -o /dev/null --cacert "$WORK/tls/cloud.pem" "$SERVE_URL/"; }
wait_until 30 "rclone serve webdav" serve_started || { cat "$WORK/rclone-serve.out" >&2; exit 1; }
fi

# curl signs in as the application does and keeps the token in a config file (mode 0600), so no secret
# shows in a process list.
(umask 077
 printf 'user = "demo:%s"\n' "$(cat "$WORK/demo-password")" > "$WORK/curl-signin.conf"
 code=$(curl -sf --cacert "$WORK/tls/cloud.pem" -K "$WORK/curl-signin.conf" --data "" \
   "$CLOUD_URL/orvaneoauth/1.0/authenticate" | perl -ne 'print $1 if /"auth_code"\s*:\s*"([^"]+)"/')
 token=$(curl -sf --cacert "$WORK/tls/cloud.pem" -X POST --data-urlencode "auth_code=$code" \
   "$CLOUD_URL/orvaneoauth/1.0/token" | perl -ne 'print $1 if /"access_token"\s*:\s*"([^"]+)"/')
 [ -n "$token" ] || { echo "curl could not sign in to the fake cloud." >&2; exit 1; }
 printf 'header = "Authorization: OAUTH oauth_token=%s,oauth_version=2.0"\n' "$token" > "$WORK/curl-auth.conf")
rm -f "$WORK/curl-signin.conf"
CURL=(curl -sS --fail --cacert "$WORK/tls/cloud.pem" -K "$WORK/curl-auth.conf")


# ---------------------------------------------------------------------------------------------------
if want curl && measure read; then
echo "curl: download..."
drop_caches
R[seq_cold,curl]=$("${CURL[@]}" -o /dev/null -w '%{speed_download}' "$CLOUD_URL/api/v1/fs-content/big.bin" |
  awk '{ printf "%.1f", $1 / 1e6 }')
fi

# ---------------------------------------------------------------------------------------------------
if want passthrough; then
echo "passthrough: reads and stats..."
start_passthrough() {
  "$WORK/passthrough" -f "$PASS_MNT" > "$WORK/passthrough.out" 2>&1 &
  PASS_PID=$!; pids+=("$PASS_PID")
  wait_until 30 "the passthrough mount" exists "$PASS$ROOT/big.bin"
}
stop_passthrough() { unmount "$PASS_MNT"; stop_pid "$PASS_PID"; PASS_PID=0; }
start_passthrough
if measure read; then
  R[seq_cold,pass]=$(read_file "$PASS$ROOT/big.bin" "$READ_BYTES")
  R[seq_warm,pass]=$(read_file "$PASS$ROOT/big.bin" "$READ_BYTES")
fi
measure random && R[rand_time,pass]=$(random_reads "$PASS$ROOT/random.bin")
if measure stat; then
  drop_caches
  R[stat_first,pass]=$(stat_tree "$PASS$ROOT/stat")
  R[stat_warm,pass]=$(stat_tree "$PASS$ROOT/stat")
fi
stop_passthrough
if measure restart; then
  drop_caches
  start_passthrough
  R[stat_restart,pass]=$(stat_tree "$PASS$ROOT/stat")
  stop_passthrough
fi
fi

# ---------------------------------------------------------------------------------------------------
# Stat of the tree (first and warm), then the small files and the large file written through the mount until
# the server has them all, RUNS times each (the median is kept): stats_and_uploads KEY "NAME's" MOUNT.
stats_and_uploads() {
  local key=$1 name=$2 mnt=$3 start run small=() small_write=() upload=() upload_write=()
  if measure stat; then
    drop_caches
    R[stat_first,$key]=$(stat_tree "$mnt/stat")
    R[stat_warm,$key]=$(stat_tree "$mnt/stat")
  fi
  for (( run=1; run <= RUNS; run++ )); do
    if measure small; then
      start=$(now)
      copy_small "$mnt/up-$key/small$run/"
      small_write+=("$(since "$start")")
      wait_until "$TIMEOUT" "$name small files" all_sized "$ROOT/up-$key/small$run" "$SMALL_FILES" "$SMALL_BYTES"
      small+=("$(since "$start")")
    fi
    if measure large; then
      start=$(now)
      cp "$DATA/upload.bin" "$mnt/up-$key/upload$run.bin"
      upload_write+=("$(since "$start")")
      wait_until "$TIMEOUT" "$name upload" has_size "$ROOT/up-$key/upload$run.bin" "$UPLOAD_BYTES"
      upload+=("$(since "$start")")
      sleep 1
      cmp -s "$DATA/upload.bin" "$ROOT/up-$key/upload$run.bin" || echo "$name upload differs from the file written." >&2
      rm -f "$mnt/up-$key/upload$run.bin" || true
    fi
  done
  if measure small; then
    R[small,$key]=$(median "${small[@]}") R[small_write,$key]=$(median "${small_write[@]}")
    echo "$name small files until uploaded, every run: ${small[*]} (writing them: ${small_write[*]})"
  fi
  if measure large; then
    R[upload,$key]=$(median "${upload[@]}") R[upload_write,$key]=$(median "${upload_write[@]}")
    echo "$name large file until uploaded, every run: ${upload[*]} (writing it: ${upload_write[*]})"
  fi
}

if want rclone; then
echo "rclone: reads, stats and uploads..."
# rclone waits as long after the last write before it uploads as the drive does (its readiness check 3 s
# later), so the upload times compare two clients with the same settle time.
start_rclone() {
  rclone mount :webdav: "$RCLONE_MNT" --webdav-url "$SERVE_URL" --ca-cert "$WORK/tls/cloud.pem" \
    --vfs-cache-mode full --vfs-write-back 3s --cache-dir "$WORK/rclone-cache" > "$WORK/rclone-mount.out" 2>&1 &
  RCLONE_PID=$!; pids+=("$RCLONE_PID")
  wait_until 60 "the rclone mount" exists "$RCLONE_MNT/big.bin" || { cat "$WORK/rclone-mount.out" >&2; return 1; }
}
start_rclone
if measure read; then
  R[seq_cold,rclone]=$(read_file "$RCLONE_MNT/big.bin" "$READ_BYTES")
  R[seq_warm,rclone]=$(read_file "$RCLONE_MNT/big.bin" "$READ_BYTES")
fi
if measure random; then
  before=$(written_bytes "$SERVE_PID")
  R[rand_time,rclone]=$(random_reads "$RCLONE_MNT/random.bin")
  R[rand_bytes,rclone]=$(awk -v a="$before" -v b="$(written_bytes "$SERVE_PID")" -v r="$RANDOM_BYTES" 'BEGIN { printf "%.2f", (b - a) / r }')
fi
stats_and_uploads rclone "rclone's" "$RCLONE_MNT"

# Killed half way: the mount process killed while the server has about half, then mounted again.
received_from() { awk -v a="$1" -v b="$(read_bytes "$SERVE_PID")" 'BEGIN { printf "%.0f", b - a }'; }
at_least_half() { [ "$(received_from "$1")" -ge $(( UPLOAD_BYTES / 2 )) ]; }
if measure killed; then
base=$(read_bytes "$SERVE_PID")
cp "$DATA/upload.bin" "$RCLONE_MNT/up-rclone/killed.bin"
wait_until "$TIMEOUT" "half of rclone's upload" at_least_half "$base"
kill -KILL "$RCLONE_PID"; wait "$RCLONE_PID" 2>/dev/null || true
sent_before=$(received_from "$base")
unmount "$RCLONE_MNT"
base=$(read_bytes "$SERVE_PID")
start_rclone
if wait_until "$TIMEOUT" "rclone's upload after the restart" has_size "$ROOT/up-rclone/killed.bin" "$UPLOAD_BYTES" &&
   cmp -s "$DATA/upload.bin" "$ROOT/up-rclone/killed.bin"; then
  R[resent,rclone]=$(awk -v after="$(received_from "$base")" -v before="$sent_before" -v size="$UPLOAD_BYTES" \
    'BEGIN { r = after - (size - before); if (r < 0) r = 0; printf "%.2f", r / size }')
else
  R[resent,rclone]="never"
fi
R[sent_before,rclone]=$(awk -v b="$sent_before" -v s="$UPLOAD_BYTES" 'BEGIN { printf "%.2f", b / s }')
rm -f "$RCLONE_MNT/up-rclone/killed.bin" 2>/dev/null || true
fi

# After a restart: the mount started anew (above, or here) lists the tree again.
if measure restart; then
  if ! measure killed; then
    unmount "$RCLONE_MNT"; stop_pid "$RCLONE_PID"; RCLONE_PID=0
    start_rclone
  fi
  drop_caches
  R[stat_restart,rclone]=$(stat_tree "$RCLONE_MNT/stat")
fi
unmount "$RCLONE_MNT"; stop_pid "$RCLONE_PID"; RCLONE_PID=0
rm -rf "$WORK/rclone-cache"
fi

# ---------------------------------------------------------------------------------------------------
if want orvane; then
echo "Orvane: reads, stats and uploads..."
export HOME="$O/home" ORVANE_DATA_HOME="$O/data" XDG_CONFIG_HOME="$O/config" XDG_DATA_HOME="$O/share"
export XDG_RUNTIME_DIR="$O/run" ORVANE_DRIVEFS_PROGRAM="$DAEMON" ORVANE_TRUSTED_CERTIFICATES="$WORK/tls/cloud.pem"
SUPPORT="$ORVANE_DATA_HOME/OrvaneConnect"
mkdir -p "$O"/{home,data,config,share} "$SUPPORT"
mkdir -p -m 0700 "$O/run" "$XDG_CONFIG_HOME/Orvane"
# An installation launched before (a client id, English): no first-launch restart.
tr 'a-z' 'A-Z' < /proc/sys/kernel/random/uuid | tr -d '\n' > "$SUPPORT/clientid.plist"
cat > "$XDG_CONFIG_HOME/Orvane/com.orvane.Orvane-Drive.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>UseApplicationLanguage</key><true/>
<key>AppleLanguages</key><array><string>en</string></array>
</dict></plist>
PLIST

app_alive() { kill -0 "$APP_PID" 2>/dev/null; }
tool_answers() { timeout 10 "$CLI" drives list > /dev/null 2>&1 || { app_alive || return 2; return 1; }; }
drive_mounted() { is_mounted "$ORVANE_MNT" && [ -e "$ORVANE_MNT/big.bin" ]; }
remember_daemons() { local pid; for pid in $(daemon_pids); do KNOWN_DAEMONS+=("$pid"); done; }
start_orvane() {
  rm -f "$SUPPORT/ipcPorts.json"
  "$APP" >> "$WORK/OrvaneConnect.out" 2>&1 &
  APP_PID=$!; pids+=("$APP_PID")
  wait_until 60 "OrvaneConnect's server" tool_answers || { tail -n 20 "$WORK/OrvaneConnect.out" >&2; return 1; }
  if ! "$CLI" drives list 2>/dev/null | grep -q '"driveName" : "Demo"'; then
    "$CLI" drives add --silent --username demo --domain "$CLOUD_DOMAIN" --password-stdin Demo \
      < "$WORK/demo-password" > "$WORK/drive-add.out" 2>&1 || { cat "$WORK/drive-add.out" >&2; return 1; }
  fi
  wait_until 120 "the drive's mount" drive_mounted || { tail -n 20 "$WORK/OrvaneConnect.out" >&2; return 1; }
  remember_daemons
}
stop_orvane() {
  stop_pid "$APP_PID"; APP_PID=0
  stop_daemons
  unmount "$ORVANE_MNT"
}

start_orvane
if measure read; then
  R[seq_cold,orvane]=$(read_file "$ORVANE_MNT/big.bin" "$READ_BYTES")
  R[seq_warm,orvane]=$(read_file "$ORVANE_MNT/big.bin" "$READ_BYTES")
fi
if measure random; then
  lines=$(log_lines)
  R[rand_time,orvane]=$(random_reads "$ORVANE_MNT/random.bin")
  sleep 1  # the log line of a download is written once its answer is sent
  R[rand_bytes,orvane]=$(awk -v s="$(log_sent /random.bin "$lines")" -v r="$RANDOM_BYTES" 'BEGIN { printf "%.2f", s / r }')
fi
stats_and_uploads orvane "Orvane's" "$ORVANE_MNT"
# Where each large (chunked) upload spent its time after its version copy, from the upload engine's event
# log: waiting to be ready (the engine checks the file again a fixed time after the copy before it sends),
# preparing chunk 1 (from the readiness to chunk 1's file and checksum) and sending (from then until the
# last chunk's answer). One line "wait prepare send" per upload that succeeded.
upload_phases() {
  local log="$O/data/OrvaneConnect/Logs/upload_events.log"
  [ -f "$log" ] || return 0
  awk 'function at(text,  p) { split(text, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] + p[4] / 1000 }
    function span(from, to) { return to < from ? to + 86400 - from : to - from }
    $4 == "UploadPreparedEvent" && !($5 in prepared) { prepared[$5] = at($2) }
    $4 == "UploadReadyEvent" && !($5 in ready) { ready[$5] = at($2) }
    $4 == "ChunkedUploadStartedEvent" && !($5 in started) { started[$5] = at($2) }
    $4 == "PreparingChunkSucceededEvent" && ($5 in started) && !($5 in first) { first[$5] = at($2) }
    $4 == "ChunkedUploadSucceededEvent" && ($5 in prepared) && ($5 in ready) && ($5 in first) && !done[$5]++ {
      printf "%.3f %.3f %.3f\n", span(prepared[$5], ready[$5]), span(ready[$5], first[$5]), span(first[$5], at($2)) }' "$log"
}
if measure large; then
  phases=$(upload_phases)
  if [ -n "$phases" ]; then
    # shellcheck disable=SC2046  # one figure a line
    R[upload_ready_wait,orvane]=$(median $(awk '{ print $1 }' <<< "$phases"))
    # shellcheck disable=SC2046
    R[upload_first_chunk,orvane]=$(median $(awk '{ print $2 }' <<< "$phases"))
    # shellcheck disable=SC2046
    R[upload_sending,orvane]=$(median $(awk '{ print $3 }' <<< "$phases"))
  fi
fi

# Killed half way: SIGKILL of the daemon once the cloud received half of the file; the application
# starts it again, or (as it does: it unmounts the drive of a killed daemon) the application is restarted. Counted as for
# rclone, by the bytes the server process read (the request log counts only requests that were answered).
cloud_received_from() { awk -v a="$1" -v b="$(read_bytes "$CLOUD_PID")" 'BEGIN { printf "%.0f", b - a }'; }
orvane_half() { [ "$(cloud_received_from "$1")" -ge $(( UPLOAD_BYTES / 2 )) ]; }
new_daemon() { local pid; for pid in $(daemon_pids); do [ "$pid" != "$1" ] && return 0; done; return 1; }
daemon_back_or_unmounted() { new_daemon "$1" || ! is_mounted "$ORVANE_MNT"; }
if measure killed; then
lines=$(log_lines)
base=$(read_bytes "$CLOUD_PID")
cp "$DATA/upload.bin" "$ORVANE_MNT/up-orvane/killed.bin"
wait_until "$TIMEOUT" "half of Orvane's upload" orvane_half "$base"
victim=$(daemon_pids | head -n 1)
[ -n "$victim" ] || { echo "No OrvaneDriveFS daemon of OrvaneConnect found (program $DAEMON)." >&2; exit 1; }
kill -KILL "$victim"
sent_before=$(cloud_received_from "$base")
acknowledged_before=$(log_received /up-orvane/killed.bin "$lines")
mark=$(log_lines)
base=$(read_bytes "$CLOUD_PID")
wait_until 60 "OrvaneConnect to start the daemon again or unmount" daemon_back_or_unmounted "$victim" || true
if new_daemon "$victim"; then
  R[restart_how,orvane]="the application restarted the daemon"
  remember_daemons
else
  R[restart_how,orvane]="the application was restarted"
  stop_orvane
  start_orvane
fi
if wait_until "$TIMEOUT" "Orvane's upload after the restart" has_size "$ROOT/up-orvane/killed.bin" "$UPLOAD_BYTES" &&
   sleep 1 && cmp -s "$DATA/upload.bin" "$ROOT/up-orvane/killed.bin"; then
  R[resent,orvane]=$(awk -v after="$(cloud_received_from "$base")" -v before="$sent_before" -v size="$UPLOAD_BYTES" \
    'BEGIN { r = after - (size - before); if (r < 0) r = 0; printf "%.2f", r / size }')
  # The same from the request log: upload bodies answered after the kill, beyond what was unacknowledged.
  R[resent_log,orvane]=$(awk -v after="$(log_received /up-orvane/killed.bin "$mark")" -v before="$acknowledged_before" \
    -v size="$UPLOAD_BYTES" 'BEGIN { r = after - (size - before); if (r < 0) r = 0; printf "%.2f", r / size }')
else
  R[resent,orvane]="never"
fi
R[sent_before,orvane]=$(awk -v b="$sent_before" -v s="$UPLOAD_BYTES" 'BEGIN { printf "%.2f", b / s }')
rm -f "$ORVANE_MNT/up-orvane/killed.bin" 2>/dev/null || true
fi

# After a restart of the application (and so of the daemon).
if measure restart; then
  stop_orvane
  drop_caches
  start_orvane
  R[stat_restart,orvane]=$(stat_tree "$ORVANE_MNT/stat")
fi
stop_orvane
fi

# ---------------------------------------------------------------------------------------------------
if want curl; then
echo "curl: uploads..."
curl_small=() curl_upload=()
for (( run=1; run <= RUNS; run++ )); do
  if measure small; then
    {
      echo 'request = "POST"'
      for (( index=0; index < SMALL_FILES; index++ )); do
        printf 'upload-file = "%s"\nurl = "%s"\noutput = "/dev/null"\n' \
          "$DATA/small/s$index.bin" "$CLOUD_URL/api/v1/fs-content/up-curl/small$run/s$index.bin"
      done
    } > "$WORK/curl-small.conf"
    start=$(now)
    if [ "$SMALL_JOBS" = 1 ]; then
      "${CURL[@]}" -K "$WORK/curl-small.conf"
    else
      "${CURL[@]}" --parallel --parallel-max "$SMALL_JOBS" -K "$WORK/curl-small.conf"
    fi
    curl_small+=("$(since "$start")")
    all_sized "$ROOT/up-curl/small$run" "$SMALL_FILES" "$SMALL_BYTES" || echo "curl's small files are not all there." >&2
  fi
  if measure large; then
    start=$(now)
    "${CURL[@]}" -X POST -T "$DATA/upload.bin" -o /dev/null "$CLOUD_URL/api/v1/fs-content/up-curl/upload$run.bin"
    curl_upload+=("$(since "$start")")
    cmp -s "$DATA/upload.bin" "$ROOT/up-curl/upload$run.bin" || echo "curl's upload differs from the file written." >&2
    rm -f "$ROOT/up-curl/upload$run.bin"
  fi
done
measure small && R[small,curl]=$(median "${curl_small[@]}")
measure large && R[upload,curl]=$(median "${curl_upload[@]}")
fi

# ---------------------------------------------------------------------------------------------------
print_table
