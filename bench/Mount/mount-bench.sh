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
# sent again after the restart, beyond what was still missing, and the chunks in flight at the kill);
# many small files written through the mount until the server holds them, and one large file the same,
# against the passthrough writing them into the local folder and curl -T of the same data (for Orvane also
# the upload time without the wait between the version copy and the upload's readiness, the part it took
# to prepare chunk 1 and the part it spent sending the chunks, read from its event log); the CPU seconds
# (user + system, /proc) that Orvane's daemon and application and rclone's mount spend per GiB read and
# written. Every case is measured --runs times, each tool from a fresh start in each run (a new home for
# the application, an empty rclone cache). Prints one table of the figures (median and worst run) and the
# ratios Orvane / other, then the goals, each judged in every run.
# The case "workloads" (bench/Mount/workloads.sh) times the programs users run on a drive (unzip, tar xf,
# git clone, git status, git log --stat, cp -r, rsync -a twice, rm -rf, 20,000 small writes) in a local
# folder, its passthrough, rclone's mount and the drive, with the drive empty and holding --other-files
# other files, fresh and after a restart, by wall clock and until the cloud holds the result, with the
# requests and the daemon's CPU per file; its own table follows, with its goal. On its own, three runs:
#   scripts/bench.sh mount --cases workloads --runs 3
# (ORVANE_BENCH_FIGURES=FILE also writes every run's figures of the workloads to FILE.)
#
#   bench/Mount/mount-bench.sh [--quick] [--read-mib N] [--random-mib N] [--random-reads N]
#                              [--stat-files N] [--upload-mib N] [--small-files N] [--small-kib N] [--small-jobs N]
#                              [--other-files N] [--timeout SECONDS] [--only orvane,rclone,passthrough,curl]
#                              [--cases read,random,stat,small,large,killed,restart,workloads] [--runs N]
# Defaults: a 1 GiB read, 2000 random reads of a 256 MiB file, 100,000 files, a 2 GiB upload, 1,000 files
# of 16 KiB, 20,000 other files for the workloads. --quick: 32 MiB, 200 reads of 32 MiB, 2,000 files,
# 384 MiB (three of the drive's 128 MiB upload chunks, so the kill comes after one was acknowledged), 50
# files, 2,000 other files (a few minutes without the workloads).
# --timeout bounds each wait (default 900 s); --only runs some of the four (default all); --cases measures
# some of the cases (default all; "stat" is the first and the warm stat, "restart" the stat after a
# restart); --small-jobs writes the small files with N copies at once (default 1: one cp of them all; curl
# then sends N at once too); --runs measures every case N times (default 1). Needs root (mounts, dropping
# the page cache), rclone, fuse3, libfuse3-dev, a C compiler and the build in $ORVANE_BUILD_DIR (default
# build/, made by scripts/build.sh; only FakeCloudServer, OrvaneConnect, OrvaneDriveFS and orvanecli are
# needed). The temporary folder is made under $ORVANE_BENCH_TMP (default /tmp) and needs about 2 x read +
# 12 x upload of free space.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"

READ_MIB=1024 RANDOM_MIB=256 RANDOM_READS=2000 STAT_FILES=100000 UPLOAD_MIB=2048 SMALL_FILES=1000 SMALL_KIB=16 SMALL_JOBS=1
OTHER_FILES=20000
TIMEOUT=900
ONLY=orvane,rclone,passthrough,curl
CASES=read,random,stat,small,large,killed,restart,workloads
RUNS=1
usage() { sed -n '/^#   bench/,/^# --timeout/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) READ_MIB=32 RANDOM_MIB=32 RANDOM_READS=200 STAT_FILES=2000 UPLOAD_MIB=384 SMALL_FILES=50 OTHER_FILES=2000 ;;
    --read-mib) READ_MIB=${2:?}; shift ;;
    --random-mib) RANDOM_MIB=${2:?}; shift ;;
    --random-reads) RANDOM_READS=${2:?}; shift ;;
    --stat-files) STAT_FILES=${2:?}; shift ;;
    --upload-mib) UPLOAD_MIB=${2:?}; shift ;;
    --small-files) SMALL_FILES=${2:?}; shift ;;
    --small-kib) SMALL_KIB=${2:?}; shift ;;
    --small-jobs) SMALL_JOBS=${2:?}; shift ;;
    --other-files) OTHER_FILES=${2:?}; shift ;;
    --timeout) TIMEOUT=${2:?}; shift ;;
    --only) ONLY=${2:?}; shift ;;
    --cases) CASES=${2:?}; shift ;;
    --runs) RUNS=${2:?}; shift ;;
    *) usage ;;
  esac
  shift
done
for number in "$READ_MIB" "$RANDOM_MIB" "$RANDOM_READS" "$STAT_FILES" "$UPLOAD_MIB" "$SMALL_FILES" "$SMALL_KIB" "$SMALL_JOBS" "$OTHER_FILES" "$TIMEOUT" "$RUNS"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { echo "Sizes and counts are positive whole numbers." >&2; usage; }
done

want() { [[ ",$ONLY," == *",$1,"* ]]; }
measure() { [[ ",$CASES," == *",$1,"* ]]; }
# Whether a case of the first table (all but the workloads) is measured.
first_table() { local case; for case in read random stat small large killed restart; do measure "$case" && return 0; done; return 1; }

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
for tool in rclone curl fusermount3 openssl cc pkg-config perl zip unzip tar git rsync dd; do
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
declare -A R    # this run's figures: R[measure,who]
declare -A ALL  # every run's: ALL[measure,who,run]
RUN=1 RUNS_DONE=0 RESTART_HOW=""

# ---------------------------------------------------------------------------------------------------
# Children and mounts, all stopped on exit or Ctrl-C.
pids=()           # every background child, in start order
APP_PID=0 SERVE_PID=0 RCLONE_PID=0 PASS_PID=0 CLOUD_PID=0
# Whether PID is a child of this script that still runs. A child that ended was reaped by the shell and its
# number may already be another process's (the machine's pid space is small): only running children are
# signalled.
own_running_child() { jobs -pr | grep -qx "$1"; }
stop_pid() {  # stop_pid PID: TERM, a bounded wait, then KILL
  local pid=$1
  [ "$pid" -gt 0 ] 2>/dev/null || return 0
  if own_running_child "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 150); do own_running_child "$pid" || break; sleep 0.2; done
    own_running_child "$pid" && kill -KILL "$pid" 2>/dev/null || true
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
    rm -rf "$DATA" "$ROOT" "$WORK/rclone-cache" "$WORK/local" "$WORK/other-aside"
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
  local program
  program=$(readlink -f "$DAEMON")
  # Only while the number still names this build's daemon: an ended daemon's number may be reused.
  for pid in "${KNOWN_DAEMONS[@]}"; do
    [ "$pid" -gt 0 ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] && kill -KILL "$pid" 2>/dev/null || true
  done
  return 0
}

# ---------------------------------------------------------------------------------------------------
# Small helpers (and the workloads' own, which use them).
source "$(dirname "$0")/workloads.sh"
now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.3f", e - s }'; }
drop_caches() { sync; echo 3 > /proc/sys/vm/drop_caches 2>/dev/null || true; }
mbps() { awk -v b="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%.1f", b / 1e6 / t; else print "n/a" }'; }
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
written_bytes() { awk '/^wchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }
read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }
# resent_share AFTER BEFORE [RECORD_BYTES]: the share of the upload a server received again after the
# restart, beyond what it still lacked, from the bytes it got before the kill and after the restart. Bytes a
# server process read are TLS records: RECORD_BYTES (default 22: TLS 1.3's header, type and tag) more for
# every 16 KiB of body, taken off here so that a chunk sent again counts as one chunk against the chunks in
# flight (0 for body bytes, as the request log counts them). In thousandths, so that two equal shares do not
# round apart.
resent_share() {
  awk -v after="$1" -v before="$2" -v size="$UPLOAD_BYTES" -v record="${3:-22}" \
    'BEGIN { f = 1 + record / 16384; r = after / f - (size - before / f); if (r < 0) r = 0; printf "%.3f", r / size }'
}
# cpu_seconds PID...: the user + system seconds the processes (all their threads) spent so far.
CLOCK_TICKS=$(getconf CLK_TCK)
cpu_seconds() {
  local pid ticks total=0
  for pid in "$@"; do
    [ "$pid" -gt 0 ] 2>/dev/null || continue
    ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || ticks=0
    total=$(( total + ${ticks:-0} ))
  done
  awk -v t="$total" -v hz="$CLOCK_TICKS" 'BEGIN { printf "%.3f", t / hz }'
}
# per_gib BEFORE AFTER BYTES: the CPU seconds spent between the two readings per GiB of BYTES.
per_gib() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.2f", (b - a) / (n / 1073741824) }'; }

# wait_until SECONDS DESCRIPTION COMMAND...: polls the command until it succeeds (bounded), every
# POLL_SECONDS (default 0.05). A timed wait polls at 0.01: the poll's own pause is part of the time measured.
wait_until() {
  local seconds=$1 what=$2; shift 2
  local deadline=$(( $(date +%s) + seconds ))
  until "$@"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then echo "Timed out after ${seconds}s waiting for $what." >&2; return 1; fi
    sleep "${POLL_SECONDS:-0.05}"
  done
}
exists() { [ -e "$1" ]; }
has_size() { [ "$(file_size "$1")" = "$2" ]; }
# all_sized DIR COUNT BYTES: the folder holds COUNT regular files of BYTES each.
all_sized() { [ "$(find "$1" -maxdepth 1 -type f -size "${3}c" 2>/dev/null | wc -l)" -ge "$2" ]; }

# warm_small: the small files read once, so that every writer (and curl) reads them from the page cache, as
# it does the large file: a cache dropped before a writer's stat walk would otherwise make its copy read
# them from the disk, and curl, which comes last, never.
warm_small() { cat "$DATA"/small/* > /dev/null; }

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
# failed on the way (what was measured before it is shown; the rest is n/a). Every run's figures are kept
# in ALL[measure,who,run]; the table shows the median and the worst run, the goals judge every run.
TABLE_PRINTED=0
ratio() {  # ratio A B: A / B, or n/a
  awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2f", a / b; else print "n/a" }'
}
keep_run() {
  local key
  for key in "${!R[@]}"; do ALL[$key,$RUN]=${R[$key]}; done
  if [ -n "$RESTART_HOW" ]; then ALL[restart_how,$RUN]=$RESTART_HOW; fi
  RUNS_DONE=$RUN
}
# Whether the table is printed in the middle of a run (a case failed): that run's figures count too.
in_a_run() { [ "$RUN" -le "$RUNS" ] && [ "$RUNS_DONE" -lt "$RUN" ]; }
# runs_of KEY WHO: the figure of every run kept (or measured so far in this one), a line each.
runs_of() {
  local run
  for (( run=1; run <= RUNS_DONE; run++ )); do echo "${ALL[$1,$2,$run]:-n/a}"; done
  if in_a_run && [ -n "${R[$1,$2]:-}" ]; then echo "${R[$1,$2]}"; fi
}
# summary KEY WHO DIRECTION: "median" or, for more than one run, "median (worst)"; the worst is the
# lowest for "up", the highest otherwise, and a run that never finished ("never") is the worst.
summary() {
  runs_of "$1" "$2" | awk -v direction="$3" '
    $1 ~ /^[0-9.]+$/ { v[++n] = $1 + 0; next }
    $1 != "n/a" { text = $1 }
    END {
      runs = n + (text != "")
      if (runs == 0) { print "n/a"; exit }
      if (n == 0) { print text; exit }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      median = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      worst = text != "" ? text : sprintf("%.2f", direction == "up" ? v[1] : v[n])
      if (runs == 1) printf "%.2f\n", median; else printf "%.2f (%s)\n", median, worst }'
}
median_of() { summary "$1" "$2" any | awk '{ print $1 }'; }
row() {  # row LABEL UNIT KEY
  local o r p c direction=down
  [[ "$2" == *up* ]] && direction=up
  o=$(summary "$3" orvane "$direction") r=$(summary "$3" rclone "$direction")
  p=$(summary "$3" pass "$direction") c=$(summary "$3" curl "$direction")
  printf '%-40s %-11s %15s %15s %15s %15s   %7s %7s %7s\n' "$1" "$2" "$o" "$r" "$p" "$c" \
    "$(ratio "$(median_of "$3" orvane)" "$(median_of "$3" rclone)")" \
    "$(ratio "$(median_of "$3" orvane)" "$(median_of "$3" pass)")" \
    "$(ratio "$(median_of "$3" orvane)" "$(median_of "$3" curl)")"
}
print_table() {
  [ "$TABLE_PRINTED" = 0 ] || return 0
  TABLE_PRINTED=1
  print_first_table
  print_workloads
}
print_first_table() {
  first_table || return 0
  echo
  echo "Orvane drive against rclone mount (full VFS cache, of rclone serve webdav), libfuse3's passthrough.c of"
  echo "a local folder, and curl to the fake cloud; all over TLS on 127.0.0.1 (passthrough: local)."
  echo "Sizes: read $READ_MIB MiB; $RANDOM_READS random 4 KiB reads of a $RANDOM_MIB MiB file; $STAT_FILES files;"
  echo "upload $UPLOAD_MIB MiB; $SMALL_FILES small files of $SMALL_KIB KiB ($SMALL_JOBS at once). Runs: $RUNS_DONE of $RUNS; each cell is"
  echo "the median (and, for more than one run, the worst run). The ratio columns are Orvane / other, of the medians."
  printf '%-40s %-11s %15s %15s %15s %15s   %7s %7s %7s\n' "measure" "unit" "Orvane" "rclone" "passthru" "curl" \
    "/rclone" "/passth" "/curl"
  row "sequential read, first (cold)" "MB/s up" seq_cold
  row "sequential read, second (warm)" "MB/s up" seq_warm
  row "  CPU per GiB of the first read" "s down" cpu_read
  row "4 KiB random reads" "s down" rand_time
  row "  bytes fetched per byte read" "ratio down" rand_bytes
  row "stat all files, first listing" "s down" stat_first
  row "stat all files, warm" "s down" stat_warm
  row "stat all files, after restart" "s down" stat_restart
  row "small files until uploaded" "s down" small
  row "  of which writing them" "s down" small_write
  row "large file until uploaded" "s down" upload
  row "  the same without the settle wait" "s down" upload_unsettled
  row "  of which writing it" "s down" upload_write
  row "  of which waiting to be ready" "s down" upload_ready_wait
  row "  of which preparing chunk 1" "s down" upload_first_chunk
  row "  of which sending the chunks" "s down" upload_sending
  row "  CPU per GiB until uploaded" "s down" cpu_written
  row "killed upload: sent before kill" "x file" sent_before
  row "killed upload: chunks in flight" "chunks" in_flight
  row "killed upload: sent again" "x file down" resent
  row "  the same, from the request log" "x file down" resent_log
  echo "(up: higher is better; down: lower is better. CPU: user + system seconds from /proc of Orvane's daemon and"
  echo " application and of rclone's mount process, per GiB read (the first read) and written (until uploaded)."
  echo " \"Without the settle wait\": less the time from the version copy to the upload's readiness. Killed upload:"
  echo " Orvane's daemon got SIGKILL once the cloud had received half the file, and ${ALL[restart_how,1]:-${RESTART_HOW:-n/a}};"
  echo " rclone's mount process got SIGKILL and was mounted again. \"Sent again\": bytes the server received after"
  echo " the restart beyond what it still lacked; \"chunks in flight\": chunks handed to a request and not answered.)"
  print_goals
}

# fig KEY WHO RUN: one run's figure.
fig() {
  if [ "$3" -gt "$RUNS_DONE" ]; then echo "${R[$1,$2]:-n/a}"; else echo "${ALL[$1,$2,$3]:-n/a}"; fi
}
# calc EXPRESSION A B: an awk expression of a and b, or n/a when either is not a number.
calc() {
  awk -v a="$2" -v b="$3" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) { print "n/a"; exit }
    a += 0; b += 0; x = '"$1"'; printf "%.2f", x }' 2>/dev/null || echo n/a
}
# judge LABEL OP FIGURE_FUNCTION BOUND_FUNCTION: the goal "figure OP bound", judged in every run (the
# functions print the run's figure and bound); held when it holds in every run, with the worst run's
# figures and every run's.
judge() {
  local label=$1 op=$2 figure=$3 bound=$4 run f b lines=""
  local last=$RUNS_DONE
  if in_a_run; then last=$RUN; fi
  for (( run=1; run <= last; run++ )); do
    f=$($figure "$run") b=$($bound "$run")
    lines+="$f $b"$'\n'
  done
  awk -v label="$label" -v op="$op" '
    NF == 0 { next }
    { runs++; f = $1; b = $2; list = list (list == "" ? "" : " / ") f " vs " b
      if (f == "never") { missed = 1; worst = f " vs " b; margin_w = -1e18; next }
      if (f !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) { unmeasured = 1; next }
      f += 0; b += 0
      ok = (op == ">=") ? f >= b : (op == "<=") ? f <= b : f < b
      if (!ok) missed = 1
      margin = (op == ">=") ? f - b : b - f
      if (worst == "" || margin < margin_w) { margin_w = margin; worst = $1 " vs " $2 } }
    END {
      verdict = missed ? "missed" : (unmeasured || runs == 0) ? "not measured" : "held"
      printf "  %-72s %-12s worst %s; runs %s\n", label " (" op ")", verdict, worst == "" ? "n/a" : worst, list == "" ? "n/a" : list }' <<< "$lines"
}
g_upload() { fig upload orvane "$1"; }
g_upload_rclone() { fig upload rclone "$1"; }
g_unsettled_speed() { calc 'a / b' "$(fig upload curl "$1")" "$(fig upload_unsettled orvane "$1")"; }
g_write_speed() { calc 'a / b' "$(fig upload_write pass "$1")" "$(fig upload_write orvane "$1")"; }
g_sending() { fig upload_sending orvane "$1"; }
g_curl_upload() { fig upload curl "$1"; }
g_small_write() { calc 'a / b' "$(fig small_write orvane "$1")" "$(fig small_write pass "$1")"; }
g_small() { fig small orvane "$1"; }
g_small_bound() { calc '3 + 1.5 * a' "$(fig small curl "$1")" 0; }
g_stat_first() { fig stat_first orvane "$1"; }
g_stat_first_rclone() { fig stat_first rclone "$1"; }
g_stat_restart() { fig stat_restart orvane "$1"; }
g_stat_restart_rclone() { fig stat_restart rclone "$1"; }
g_read_pass() { calc 'a / b' "$(fig seq_cold orvane "$1")" "$(fig seq_cold pass "$1")"; }
g_read() { fig seq_cold orvane "$1"; }
g_read_curl() { fig seq_cold curl "$1"; }
g_cpu_read() { fig cpu_read orvane "$1"; }
g_cpu_read_rclone() { fig cpu_read rclone "$1"; }
g_cpu_written() { fig cpu_written orvane "$1"; }
g_cpu_written_rclone() { fig cpu_written rclone "$1"; }
g_resent() { fig resent orvane "$1"; }
g_in_flight() { fig in_flight_share orvane "$1"; }
g_bound_075() { echo 0.75; }
g_bound_08() { echo 0.8; }
g_bound_2() { echo 2; }
print_goals() {
  echo
  echo "Goals, each judged in every run (held only when it holds in all; \"worst\" is the run nearest to missing;"
  echo "figures: Orvane's figure vs its bound):"
  judge "large file until held: ahead of rclone, both settling 3 s, s" "<" g_upload g_upload_rclone
  judge "large file until held, no settle wait: curl's time / Orvane's" ">=" g_unsettled_speed g_bound_075
  judge "large file written through the mount: passthrough's time / Orvane's" ">=" g_write_speed g_bound_08
  judge "large file's chunks sent no slower than curl sends the file, s" "<=" g_sending g_curl_upload
  judge "small files written through the mount: Orvane's time / passthrough's" "<=" g_small_write g_bound_2
  judge "small files until held: at most 3 s + 1.5 x curl's time, s" "<=" g_small g_small_bound
  judge "stat of every file, first listing: at most rclone's time, s" "<=" g_stat_first g_stat_first_rclone
  judge "stat of every file after a restart: at most rclone's time, s" "<=" g_stat_restart g_stat_restart_rclone
  judge "first sequential read: Orvane's MB/s / the passthrough's" ">=" g_read_pass g_bound_08
  judge "first sequential read: at least curl's single download, MB/s" ">=" g_read g_read_curl
  judge "CPU per GiB read: at most rclone's, s" "<=" g_cpu_read g_cpu_read_rclone
  judge "CPU per GiB written: at most rclone's, s" "<=" g_cpu_written g_cpu_written_rclone
  judge "killed upload: sent again at most the chunks in flight, x file" "<=" g_resent g_in_flight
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
if first_table; then
  for who in orvane rclone pass curl; do
    for (( run=1; run <= RUNS; run++ )); do mkdir -p "$ROOT/up-$who/small$run"; done
  done
fi
measure workloads && make_workload_data
if measure large || measure killed; then head -c $(( UPLOAD_MIB * 1048576 )) /dev/urandom > "$DATA/upload.bin"; fi
mkdir -p "$DATA/small"
if measure small; then
  for (( index=0; index < SMALL_FILES; index++ )); do
    head -c $(( SMALL_KIB * 1024 )) /dev/urandom > "$DATA/small/s$index.bin"
  done
fi
UPLOAD_BYTES=$(( UPLOAD_MIB * 1048576 ))
CHUNK_BYTES=$(( 128 * 1048576 ))  # the drive's upload chunk (the cloud's recommended size)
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
# One run of every case measured: each tool from a fresh start (the Orvane application with a new home,
# rclone with an empty cache), the figures into R[measure,who].
run_curl_download() {
  want curl && measure read || return 0
  echo "curl: download..."
  drop_caches
  R[seq_cold,curl]=$("${CURL[@]}" -o /dev/null -w '%{speed_download}' "$CLOUD_URL/api/v1/fs-content/big.bin" |
    awk '{ printf "%.1f", $1 / 1e6 }')
}

# ---------------------------------------------------------------------------------------------------
start_passthrough() {
  "$WORK/passthrough" -f "$PASS_MNT" > "$WORK/passthrough.out" 2>&1 &
  PASS_PID=$!; pids+=("$PASS_PID")
  wait_until 30 "the passthrough mount" exists "$PASS$ROOT/big.bin"
}
stop_passthrough() { unmount "$PASS_MNT"; stop_pid "$PASS_PID"; PASS_PID=0; }
run_passthrough() {
  want passthrough && first_table || return 0
  echo "passthrough: reads, stats and writes..."
  local start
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
  # The same writes as through the drive, into the local folder: what writing costs through FUSE alone.
  if measure small; then
    warm_small
    start=$(now)
    copy_small "$PASS$ROOT/up-pass/small$RUN/"
    R[small_write,pass]=$(since "$start")
    rm -rf "$ROOT/up-pass/small$RUN"
  fi
  if measure large; then
    cat "$DATA/upload.bin" > /dev/null  # read from the page cache by every writer
    start=$(now)
    cp "$DATA/upload.bin" "$PASS$ROOT/up-pass/upload$RUN.bin"
    R[upload_write,pass]=$(since "$start")
    rm -f "$ROOT/up-pass/upload$RUN.bin"
  fi
  stop_passthrough
  if measure restart; then
    drop_caches
    start_passthrough
    R[stat_restart,pass]=$(stat_tree "$PASS$ROOT/stat")
    stop_passthrough
  fi
}

# ---------------------------------------------------------------------------------------------------
# Stat of the tree (first and warm), then the small files and the large file written through the mount until
# the server has them all: stats_and_uploads KEY "NAME's" MOUNT PIDS_FUNCTION (the processes whose CPU time
# the large upload is charged with).
stats_and_uploads() {
  local key=$1 name=$2 mnt=$3 pids_of=$4 start cpu
  if measure stat; then
    drop_caches
    R[stat_first,$key]=$(stat_tree "$mnt/stat")
    R[stat_warm,$key]=$(stat_tree "$mnt/stat")
  fi
  if measure small; then
    warm_small
    start=$(now)
    copy_small "$mnt/up-$key/small$RUN/"
    R[small_write,$key]=$(since "$start")
    POLL_SECONDS=0.01 wait_until "$TIMEOUT" "$name small files" all_sized "$ROOT/up-$key/small$RUN" "$SMALL_FILES" "$SMALL_BYTES"
    R[small,$key]=$(since "$start")
  fi
  if measure large; then
    cat "$DATA/upload.bin" > /dev/null  # read from the page cache by every writer
    # shellcheck disable=SC2046  # one process id a word
    cpu=$(cpu_seconds $($pids_of))
    start=$(now)
    cp "$DATA/upload.bin" "$mnt/up-$key/upload$RUN.bin"
    R[upload_write,$key]=$(since "$start")
    POLL_SECONDS=0.01 wait_until "$TIMEOUT" "$name upload" has_size "$ROOT/up-$key/upload$RUN.bin" "$UPLOAD_BYTES"
    R[upload,$key]=$(since "$start")
    # shellcheck disable=SC2046
    R[cpu_written,$key]=$(per_gib "$cpu" "$(cpu_seconds $($pids_of))" "$UPLOAD_BYTES")
    sleep 1
    cmp -s "$DATA/upload.bin" "$ROOT/up-$key/upload$RUN.bin" || echo "$name upload differs from the file written." >&2
    rm -f "$mnt/up-$key/upload$RUN.bin" || true
  fi
}

# ---------------------------------------------------------------------------------------------------
# rclone waits as long after the last write before it uploads as the drive does (its readiness check 3 s
# later), so the upload times compare two clients with the same settle time.
start_rclone() {
  rclone mount :webdav: "$RCLONE_MNT" --webdav-url "$SERVE_URL" --ca-cert "$WORK/tls/cloud.pem" \
    --vfs-cache-mode full --vfs-write-back 3s --cache-dir "$WORK/rclone-cache" > "$WORK/rclone-mount.out" 2>&1 &
  RCLONE_PID=$!; pids+=("$RCLONE_PID")
  wait_until 60 "the rclone mount" exists "$RCLONE_MNT/big.bin" || { cat "$WORK/rclone-mount.out" >&2; return 1; }
}
rclone_pids() { echo "$RCLONE_PID"; }
# Killed half way: the mount process killed while the server has about half, then mounted again.
received_from() { awk -v a="$1" -v b="$(read_bytes "$SERVE_PID")" 'BEGIN { printf "%.0f", b - a }'; }
at_least_half() { [ "$(received_from "$1")" -ge $(( UPLOAD_BYTES / 2 )) ]; }
run_rclone() {
  want rclone && first_table || return 0
  echo "rclone: reads, stats and uploads..."
  local before cpu base sent_before
  rm -rf "$WORK/rclone-cache"
  start_rclone
  if measure read; then
    cpu=$(cpu_seconds "$RCLONE_PID")
    R[seq_cold,rclone]=$(read_file "$RCLONE_MNT/big.bin" "$READ_BYTES")
    R[cpu_read,rclone]=$(per_gib "$cpu" "$(cpu_seconds "$RCLONE_PID")" "$READ_BYTES")
    R[seq_warm,rclone]=$(read_file "$RCLONE_MNT/big.bin" "$READ_BYTES")
  fi
  if measure random; then
    before=$(written_bytes "$SERVE_PID")
    R[rand_time,rclone]=$(random_reads "$RCLONE_MNT/random.bin")
    R[rand_bytes,rclone]=$(awk -v a="$before" -v b="$(written_bytes "$SERVE_PID")" -v r="$RANDOM_BYTES" 'BEGIN { printf "%.2f", (b - a) / r }')
  fi
  stats_and_uploads rclone "rclone's" "$RCLONE_MNT" rclone_pids

  if measure killed; then
    base=$(read_bytes "$SERVE_PID")
    cp "$DATA/upload.bin" "$RCLONE_MNT/up-rclone/killed$RUN.bin"
    wait_until "$TIMEOUT" "half of rclone's upload" at_least_half "$base"
    own_running_child "$RCLONE_PID" && kill -KILL "$RCLONE_PID"; wait "$RCLONE_PID" 2>/dev/null || true
    sent_before=$(received_from "$base")
    unmount "$RCLONE_MNT"
    base=$(read_bytes "$SERVE_PID")
    start_rclone
    if wait_until "$TIMEOUT" "rclone's upload after the restart" has_size "$ROOT/up-rclone/killed$RUN.bin" "$UPLOAD_BYTES" &&
       cmp -s "$DATA/upload.bin" "$ROOT/up-rclone/killed$RUN.bin"; then
      R[resent,rclone]=$(resent_share "$(received_from "$base")" "$sent_before")
    else
      R[resent,rclone]="never"
    fi
    R[sent_before,rclone]=$(awk -v b="$sent_before" -v s="$UPLOAD_BYTES" 'BEGIN { printf "%.2f", b / s }')
    rm -f "$RCLONE_MNT/up-rclone/killed$RUN.bin" 2>/dev/null || true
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
  rm -rf "$WORK/rclone-cache" "$ROOT/up-rclone/small$RUN"
}

# ---------------------------------------------------------------------------------------------------
export HOME="$O/home" ORVANE_DATA_HOME="$O/data" XDG_CONFIG_HOME="$O/config" XDG_DATA_HOME="$O/share"
export XDG_RUNTIME_DIR="$O/run" ORVANE_DRIVEFS_PROGRAM="$DAEMON" ORVANE_TRUSTED_CERTIFICATES="$WORK/tls/cloud.pem"
SUPPORT="$ORVANE_DATA_HOME/OrvaneConnect"
EVENT_LOG="$O/data/OrvaneConnect/Logs/upload_events.log"
# A new home for the application: an installation launched before (a client id, English, no first-launch
# restart) with no drive yet, so every run signs in and reads from an empty cache.
fresh_orvane_home() {
  rm -rf "$O"
  mkdir -p "$O"/{home,data,config,share} "$SUPPORT"
  mkdir -p -m 0700 "$O/run" "$XDG_CONFIG_HOME/Orvane"
  tr 'a-z' 'A-Z' < /proc/sys/kernel/random/uuid | tr -d '\n' > "$SUPPORT/clientid.plist"
  cat > "$XDG_CONFIG_HOME/Orvane/com.orvane.Orvane-Drive.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>UseApplicationLanguage</key><true/>
<key>AppleLanguages</key><array><string>en</string></array>
</dict></plist>
PLIST
}

app_alive() { own_running_child "$APP_PID"; }
tool_answers() { timeout 10 "$CLI" drives list > /dev/null 2>&1 || { app_alive || return 2; return 1; }; }
drive_mounted() { is_mounted "$ORVANE_MNT" && [ -e "$ORVANE_MNT/big.bin" ]; }
remember_daemons() { local pid; for pid in $(daemon_pids); do KNOWN_DAEMONS+=("$pid"); done; }
orvane_pids() { echo "$APP_PID"; daemon_pids; }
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

# Where the large (chunked) upload spent its time after its version copy, from the upload engine's event
# log from line FROM on: waiting to be ready (the engine checks the file again a fixed time after the copy
# before it sends), preparing chunk 1 (from the readiness to chunk 1's file and checksum) and sending (from
# then until the last chunk's answer). One line "wait prepare send" per upload that succeeded.
upload_phases() {
  [ -f "$EVENT_LOG" ] || return 0
  awk -v from="$1" 'function at(text,  p) { split(text, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] + p[4] / 1000 }
    function span(from, to) { return to < from ? to + 86400 - from : to - from }
    NR <= from { next }
    $4 == "UploadPreparedEvent" && !($5 in prepared) { prepared[$5] = at($2) }
    $4 == "UploadReadyEvent" && !($5 in ready) { ready[$5] = at($2) }
    $4 == "ChunkedUploadStartedEvent" && !($5 in started) { started[$5] = at($2) }
    $4 == "PreparingChunkSucceededEvent" && ($5 in started) && !($5 in first) { first[$5] = at($2) }
    $4 == "ChunkedUploadSucceededEvent" && ($5 in prepared) && ($5 in ready) && ($5 in first) && !done[$5]++ {
      printf "%.3f %.3f %.3f\n", span(prepared[$5], ready[$5]), span(ready[$5], first[$5]), span(first[$5], at($2)) }' "$EVENT_LOG"
}
event_lines() { if [ -f "$EVENT_LOG" ]; then wc -l < "$EVENT_LOG"; else echo 0; fi; }
# Chunks of the chunked upload that the event log shows started from line FROM on, sent to the cloud
# (prepared, so handed to a chunk request) and not yet answered: the chunks in flight.
chunks_in_flight() {
  [ -f "$EVENT_LOG" ] || { echo 0; return 0; }
  awk -v from="$1" 'NR <= from { next }
    $4 == "ChunkedUploadStartedEvent" && id == "" { id = $5 }
    $5 != id { next }
    $4 == "PreparingChunkSucceededEvent" { prepared++ }
    $4 == "ChunkedUploadSessionEstablishedEvent" || $4 == "UploadingChunkSucceededEvent" { answered++ }
    END { n = prepared - answered; if (n < 0) n = 0; print n }' "$EVENT_LOG"
}

# Killed half way: SIGKILL of the daemon once the cloud received half of the file; the application
# starts it again, or (as it does: it unmounts the drive of a killed daemon) the application is restarted. Counted as for
# rclone, by the bytes the server process read (the request log counts only requests that were answered).
cloud_received_from() { awk -v a="$1" -v b="$(read_bytes "$CLOUD_PID")" 'BEGIN { printf "%.0f", b - a }'; }
orvane_half() { [ "$(cloud_received_from "$1")" -ge $(( UPLOAD_BYTES / 2 )) ]; }
new_daemon() { local pid; for pid in $(daemon_pids); do [ "$pid" != "$1" ] && return 0; done; return 1; }
daemon_back_or_unmounted() { new_daemon "$1" || ! is_mounted "$ORVANE_MNT"; }
run_orvane() {
  want orvane && first_table || return 0
  echo "Orvane: reads, stats and uploads..."
  local lines cpu phases base victim sent_before acknowledged_before mark events
  fresh_orvane_home
  start_orvane
  if measure read; then
    # shellcheck disable=SC2046  # one process id a word
    cpu=$(cpu_seconds $(orvane_pids))
    R[seq_cold,orvane]=$(read_file "$ORVANE_MNT/big.bin" "$READ_BYTES")
    # shellcheck disable=SC2046
    R[cpu_read,orvane]=$(per_gib "$cpu" "$(cpu_seconds $(orvane_pids))" "$READ_BYTES")
    R[seq_warm,orvane]=$(read_file "$ORVANE_MNT/big.bin" "$READ_BYTES")
  fi
  if measure random; then
    lines=$(log_lines)
    R[rand_time,orvane]=$(random_reads "$ORVANE_MNT/random.bin")
    sleep 1  # the log line of a download is written once its answer is sent
    R[rand_bytes,orvane]=$(awk -v s="$(log_sent /random.bin "$lines")" -v r="$RANDOM_BYTES" 'BEGIN { printf "%.2f", s / r }')
  fi
  events=$(event_lines)
  stats_and_uploads orvane "Orvane's" "$ORVANE_MNT" orvane_pids
  if measure large; then
    phases=$(upload_phases "$events" | head -n 1)
    if [ -n "$phases" ]; then
      R[upload_ready_wait,orvane]=$(awk '{ print $1 }' <<< "$phases")
      R[upload_first_chunk,orvane]=$(awk '{ print $2 }' <<< "$phases")
      R[upload_sending,orvane]=$(awk '{ print $3 }' <<< "$phases")
      R[upload_unsettled,orvane]=$(awk -v a="${R[upload,orvane]}" -v w="${R[upload_ready_wait,orvane]}" 'BEGIN { printf "%.3f", a - w }')
    fi
  fi

  if measure killed; then
    lines=$(log_lines)
    events=$(event_lines)
    base=$(read_bytes "$CLOUD_PID")
    cp "$DATA/upload.bin" "$ORVANE_MNT/up-orvane/killed$RUN.bin"
    wait_until "$TIMEOUT" "half of Orvane's upload" orvane_half "$base"
    victim=$(daemon_pids | head -n 1)
    [ -n "$victim" ] || { echo "No OrvaneDriveFS daemon of OrvaneConnect found (program $DAEMON)." >&2; exit 1; }
    kill -KILL "$victim"
    sent_before=$(cloud_received_from "$base")
    R[in_flight,orvane]=$(chunks_in_flight "$events")
    R[in_flight_share,orvane]=$(awk -v n="${R[in_flight,orvane]}" -v c="$CHUNK_BYTES" -v s="$UPLOAD_BYTES" \
      'BEGIN { r = n * c / s; if (r > 1) r = 1; printf "%.3f", r }')
    acknowledged_before=$(log_received "/up-orvane/killed$RUN.bin" "$lines")
    mark=$(log_lines)
    base=$(read_bytes "$CLOUD_PID")
    wait_until 60 "OrvaneConnect to start the daemon again or unmount" daemon_back_or_unmounted "$victim" || true
    if new_daemon "$victim"; then
      RESTART_HOW="the application restarted the daemon"
      remember_daemons
    else
      RESTART_HOW="the application was restarted"
      stop_orvane
      start_orvane
    fi
    if wait_until "$TIMEOUT" "Orvane's upload after the restart" has_size "$ROOT/up-orvane/killed$RUN.bin" "$UPLOAD_BYTES" &&
       sleep 1 && cmp -s "$DATA/upload.bin" "$ROOT/up-orvane/killed$RUN.bin"; then
      R[resent,orvane]=$(resent_share "$(cloud_received_from "$base")" "$sent_before")
      # The same from the request log: upload bodies answered after the kill, beyond what was unacknowledged.
      R[resent_log,orvane]=$(resent_share "$(log_received "/up-orvane/killed$RUN.bin" "$mark")" "$acknowledged_before" 0)
    else
      R[resent,orvane]="never"
    fi
    R[sent_before,orvane]=$(awk -v b="$sent_before" -v s="$UPLOAD_BYTES" 'BEGIN { printf "%.2f", b / s }')
    rm -f "$ORVANE_MNT/up-orvane/killed$RUN.bin" 2>/dev/null || true
  fi

  # After a restart of the application (and so of the daemon).
  if measure restart; then
    stop_orvane
    drop_caches
    start_orvane
    R[stat_restart,orvane]=$(stat_tree "$ORVANE_MNT/stat")
  fi
  stop_orvane
  rm -rf "$ROOT/up-orvane/small$RUN" "$ROOT/up-orvane/killed$RUN.bin"
}

# ---------------------------------------------------------------------------------------------------
run_curl_uploads() {
  want curl && first_table || return 0
  echo "curl: uploads..."
  local start index
  if measure small; then
    {
      echo 'request = "POST"'
      for (( index=0; index < SMALL_FILES; index++ )); do
        printf 'upload-file = "%s"\nurl = "%s"\noutput = "/dev/null"\n' \
          "$DATA/small/s$index.bin" "$CLOUD_URL/api/v1/fs-content/up-curl/small$RUN/s$index.bin"
      done
    } > "$WORK/curl-small.conf"
    warm_small
    start=$(now)
    if [ "$SMALL_JOBS" = 1 ]; then
      "${CURL[@]}" -K "$WORK/curl-small.conf"
    else
      "${CURL[@]}" --parallel --parallel-max "$SMALL_JOBS" -K "$WORK/curl-small.conf"
    fi
    R[small,curl]=$(since "$start")
    all_sized "$ROOT/up-curl/small$RUN" "$SMALL_FILES" "$SMALL_BYTES" || echo "curl's small files are not all there." >&2
    rm -rf "$ROOT/up-curl/small$RUN"
  fi
  if measure large; then
    start=$(now)
    "${CURL[@]}" -X POST -T "$DATA/upload.bin" -o /dev/null "$CLOUD_URL/api/v1/fs-content/up-curl/upload$RUN.bin"
    R[upload,curl]=$(since "$start")
    cmp -s "$DATA/upload.bin" "$ROOT/up-curl/upload$RUN.bin" || echo "curl's upload differs from the file written." >&2
    rm -f "$ROOT/up-curl/upload$RUN.bin"
  fi
}

# ---------------------------------------------------------------------------------------------------
for (( RUN=1; RUN <= RUNS; RUN++ )); do
  echo "== Run $RUN of $RUNS"
  R=()
  run_curl_download
  run_passthrough
  run_rclone
  run_orvane
  run_curl_uploads
  run_workloads
  keep_run
done
print_table
