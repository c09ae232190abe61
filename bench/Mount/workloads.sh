# shellcheck shell=bash
# The "workloads" case of mount-bench.sh (sourced by it; it uses its helpers, servers and start and stop
# functions): the programs users run on a drive, timed against a local folder, the passthrough of that
# folder, rclone mount and the Orvane drive, in each of four states:
#   - the drive empty (the cloud holds only the small file the mounts are awaited by) or holding
#     OTHER_FILES (default 20,000) other files, in folders of 1,000;
#   - fresh (a new home for the application, an empty rclone cache, the passthrough just mounted) or after
#     a restart (the same application home and rclone cache, started again once the fresh state's
#     workloads ran and their folder was removed).
# Each workload runs in a folder of its own under one folder per tool and state, in this order:
#   unzip of an archive of WL_FILES (2,000) files (~25 MB) in nested folders; tar xf of the same files;
#   git clone of a repository of WL_REPO_FILES (1,000) files with WL_COMMITS (300) commits; git status in
#   the fresh clone; git log --stat there; cp -r of the archive's tree; rsync -a of it (first); rsync -a again
#   (nothing to do); rm -rf of the copy cp made; 20,000 write() of 100 B into one file (dd).
# All data is made here, the same in every run (pseudo-random from fixed seeds, fixed times and names).
# Each is timed by wall clock and, for rclone and Orvane, until the cloud's folder holds the result (every
# file with its size; for rm -rf, the folder gone). Also counted, from the workload's start until the cloud
# holds it: the requests the fake cloud's log shows per file, and the CPU (user + system, /proc) per file
# of Orvane's daemon, of rclone's mount process and of the passthrough's process.
# WL_FILES, WL_REPO_FILES and WL_COMMITS in the environment make the data smaller, for a quick try;
# WL_ONLY (names from WORKLOADS, comma-separated, in their order: rm removes what cp made, git status and
# git log work in the clone, the second rsync on the first one's copy) runs only those.

WL_FILES=${WL_FILES:-2000} WL_REPO_FILES=${WL_REPO_FILES:-1000} WL_COMMITS=${WL_COMMITS:-300}
WL_WRITES=20000 WL_WRITE_BYTES=100
WORKLOADS=(unzip tar clone status log cp rsync rsync_again rm writes)
if [ -n "${WL_ONLY:-}" ]; then
  read -ra WORKLOADS <<< "${WL_ONLY//,/ }"
fi
declare -A WL_LABEL=([unzip]="unzip" [tar]="tar xf" [clone]="git clone" [status]="git status (fresh clone)"
  [log]="git log --stat" [cp]="cp -r" [rsync]="rsync -a (first)" [rsync_again]="rsync -a again (no-op)"
  [rm]="rm -rf" [writes]="20,000 write() of 100 B")
WL_STATES=(empty:fresh empty:restart full:fresh full:restart)
WL_LOCAL="$WORK/local"       # the local folder (the passthrough mounts it, through "/")
WL_OTHER="$WORK/other-aside" # the other files, moved into a drive's folder for the "full" states
WL_WARNINGS="$WORK/workload-warnings.txt"
LOAD_SAMPLES=()

# A git of its own: no system or user settings, every folder trusted (a mount's files may show another
# owner), fixed names.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL="$WORK/gitconfig"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

# The archive's tree ($DATA/src/tree), the zip and tar of it, the repository ($DATA/repo.git, bare) and a
# clone of it for the manifest, and the other files.
make_workload_data() {
  printf '[safe]\n\tdirectory = *\n[init]\n\tdefaultBranch = main\n[advice]\n\tdetachedHead = false\n' > "$GIT_CONFIG_GLOBAL"
  # A source-like tree: 10 folders of 10 folders, files of 100 B to 8 KiB (seven in ten) or 16 to 48 KiB,
  # of printable pseudo-random text.
  perl -e '
    my ($root, $files) = @ARGV;
    srand(92);
    my @chars = ("a".."z", "A".."Z", "0".."9", " ", " ", "\n", "(", ")", ";", "=");
    my $pool = join("", map { $chars[int(rand(@chars))] } 1 .. (1 << 20));
    for my $index (0 .. $files - 1) {
      my $dir = sprintf("%s/p%02d/d%02d", $root, $index % 10, int($index / 10) % 10);
      system("mkdir", "-p", $dir) unless -d $dir;
      my $size = rand() < 0.7 ? 100 + int(rand(8092)) : 16384 + int(rand(32768));
      open(my $fh, ">", sprintf("%s/file%04d.c", $dir, $index)) or die "$!\n";
      print $fh substr($pool, int(rand((1 << 20) - $size)), $size);
      close($fh);
    }' "$DATA/src/tree" "$WL_FILES"
  find "$DATA/src" -exec touch -h -d @1700000000 {} +
  (cd "$DATA/src" && zip -q -r -X "$DATA/archive.zip" tree && tar cf "$DATA/archive.tar" --sort=name --owner=0 --group=0 tree)
  WL_TREE_FILES=$(find "$DATA/src/tree" -type f | wc -l)
  WL_TREE_MB=$(du -sm --apparent-size "$DATA/src/tree" | awk '{ print $1 }')
  WL_TREE_MANIFEST=$(manifest "$DATA/src")
  # The repository: a first commit of every file, then commits that each change five of them, made by
  # git fast-import at fixed times.
  git init -q --bare "$DATA/repo.git"
  perl -e '
    my ($files, $commits) = @ARGV;
    srand(93);
    my @words = qw(int char return if else for while static const void struct size_t index count value buffer);
    sub text { my $n = shift; join("\n", map { join(" ", map { $words[int(rand(@words))] } 1 .. 8) } 1 .. $n) . "\n" }
    my %body;
    for my $commit (1 .. $commits) {
      my @changed = $commit == 1 ? (0 .. $files - 1) : map { int(rand($files)) } 1 .. 5;
      my $time = 1700000000 + $commit * 600;
      my $message = "Change $commit\n";
      print "commit refs/heads/main\ncommitter Bench <bench\@example.com> $time +0000\n";
      print "data ", length($message), "\n$message";
      for my $index (@changed) {
        $body{$index} = text(40 + int(rand(120)));
        printf "M 100644 inline src/m%02d/f%04d.c\ndata %d\n%s\n", $index % 40, $index, length($body{$index}), $body{$index};
      }
      print "\n";
    }' "$WL_REPO_FILES" "$WL_COMMITS" | git -C "$DATA/repo.git" fast-import --quiet
  git -C "$DATA/repo.git" symbolic-ref HEAD refs/heads/main
  git -C "$DATA/repo.git" repack -q -a -d
  git clone -q --no-hardlinks "$DATA/repo.git" "$DATA/clone-ref/clone"
  git -C "$DATA/clone-ref/clone" status > /dev/null
  WL_CLONE_FILES=$(git -C "$DATA/clone-ref/clone" ls-files | wc -l)
  WL_CLONE_MANIFEST=$(manifest "$DATA/clone-ref")
  # The other files, empty, in folders of 1,000.
  # The tools' folders are made in a folder the cloud holds: the drive's top level takes no new folders.
  mkdir -p "$WL_LOCAL/workloads" "$ROOT/workloads" "$WL_OTHER/other"
  local folder
  for (( folder=0; folder * 1000 < OTHER_FILES; folder++ )); do
    mkdir -p "$WL_OTHER/other/d$folder"
    (cd "$WL_OTHER/other/d$folder" &&
      seq -f 'f%04g' 0 $(( (OTHER_FILES - folder * 1000 < 1000 ? OTHER_FILES - folder * 1000 : 1000) - 1 )) | xargs touch)
  done
}

# manifest DIR: one line per file under DIR (path and size), as a checksum. A repository's .git/config is
# left out: git writes there what it found the folder's file system can do (file modes, letter case).
manifest() {
  (cd "$1" 2>/dev/null && find . -type f -printf '%P\t%s\n' | grep -v '\.git/config\s' | LC_ALL=C sort | md5sum | awk '{ print $1 }')
}
holds_manifest() { [ "$(manifest "$1")" = "$2" ]; }
holds_size() { [ "$(file_size "$1")" = "$2" ]; }
gone() { [ ! -e "$1" ]; }

# The other files into the folder of the state's drives (the local folder, or the cloud's root), or aside.
place_other_files() {  # place_other_files empty|full local|cloud
  local target=$ROOT
  [ "$2" = local ] && target=$WL_LOCAL
  [ -d "$WL_LOCAL/other" ] && mv "$WL_LOCAL/other" "$WL_OTHER/other"
  [ -d "$ROOT/other" ] && mv "$ROOT/other" "$WL_OTHER/other"
  if [ "$1" = full ]; then mv "$WL_OTHER/other" "$target/other"; fi
}

# The commands, in a tool's folder DIR (each workload's folders made before).
workload_command() {  # workload_command NAME DIR
  local dir=$2
  case "$1" in
    unzip) unzip -q "$DATA/archive.zip" -d "$dir/unzip" ;;
    tar) tar xf "$DATA/archive.tar" -C "$dir/tar" ;;
    clone) git clone -q --no-hardlinks "$DATA/repo.git" "$dir/clone/clone" ;;
    status) git -C "$dir/clone/clone" status > /dev/null ;;
    log) git -C "$dir/clone/clone" log --stat > /dev/null ;;
    cp) cp -r "$DATA/src/tree" "$dir/cp/" ;;
    rsync | rsync_again) rsync -a "$DATA/src/tree" "$dir/rsync/" ;;
    rm) rm -rf "$dir/cp/tree" ;;
    writes) dd if=/dev/zero of="$dir/writes/writes.bin" bs="$WL_WRITE_BYTES" count="$WL_WRITES" status=none ;;
  esac
}
# What the cloud's copy CLOUD of the tool's folder holds once the workload's result is there.
workload_held() {  # workload_held NAME CLOUD
  case "$1" in
    unzip | tar | cp | rsync) holds_manifest "$2/$1" "$WL_TREE_MANIFEST" ;;
    rsync_again) holds_manifest "$2/rsync" "$WL_TREE_MANIFEST" ;;
    clone | status | log) holds_manifest "$2/clone" "$WL_CLONE_MANIFEST" ;;
    rm) gone "$2/cp/tree" ;;
    writes) holds_size "$2/writes/writes.bin" $(( WL_WRITES * WL_WRITE_BYTES )) ;;
  esac
}
# Whether the result an earlier workload left for this one to work on never reached the cloud (git status
# and git log work on the clone, the second rsync on the first one's copy).
workload_never_held() {  # workload_never_held NAME KEY WHO
  local before
  case "$1" in
    status | log) before=clone ;;
    rsync_again) before=rsync ;;
    *) return 1 ;;
  esac
  [ "${R[${2%_"$1"}_${before}_held,$3]:-}" = never ]
}
workload_files() {
  case "$1" in
    clone | status | log) echo "$WL_CLONE_FILES" ;;
    writes) echo 1 ;;
    *) echo "$WL_TREE_FILES" ;;
  esac
}
warm_workload_sources() {
  cat "$DATA/archive.zip" "$DATA/archive.tar" > /dev/null
  tar cf - -C "$DATA" src repo.git > /dev/null
}

# run_workload_set WHO STATE DIR CLOUD PIDS_FUNCTION: every workload in DIR (the tool's view of the folder;
# CLOUD the cloud's copy of it, empty for the local folder and the passthrough, whose result is there when
# the command ends); the figures into R[wl_STATE_NAME_FIGURE,WHO]. PIDS_FUNCTION prints the processes whose
# CPU is counted (none for the local folder).
run_workload_set() {
  local who=$1 state=$2 dir=$3 cloud=$4 pids_of=$5 name start files cpu lines status key
  echo "  $who, $state..."
  mkdir -p "$dir"/{unzip,tar,clone,cp,rsync,writes}
  ls "$dir/.." > /dev/null  # the drive's folder listed, as a user's shell would have it
  if [ -n "$cloud" ]; then
    wait_until "$TIMEOUT" "$who's workload folders in the cloud" exists "$cloud/writes" || return 1
  fi
  warm_workload_sources
  sleep 1
  for name in "${WORKLOADS[@]}"; do
    key="wl_${state/:/_}_$name"
    files=$(workload_files "$name")
    LOAD_SAMPLES+=("$(cut -d' ' -f1 /proc/loadavg)")
    # shellcheck disable=SC2046  # one process id a word
    cpu=$(cpu_seconds $($pids_of))
    lines=$(log_lines)
    start=$(now)
    status=0
    workload_command "$name" "$dir" > "$WORK/workload.out" 2>&1 || status=$?
    R[${key}_wall,$who]=$(since "$start")
    if [ "$status" != 0 ]; then
      printf '%s, %s, %s: exit status %s: %s\n' "$who" "$state" "${WL_LABEL[$name]}" "$status" \
        "$(head -n 2 "$WORK/workload.out" | tr '\n' ' ' | cut -c 1-200)" >> "$WL_WARNINGS"
    fi
    if [ -n "$cloud" ] && workload_never_held "$name" "$key" "$who"; then
      R[${key}_held,$who]=never  # what it works on never reached the cloud: not waited for again
    elif [ -n "$cloud" ]; then
      if POLL_SECONDS=0.05 wait_until "$TIMEOUT" "$who's $name in the cloud" workload_held "$name" "$cloud"; then
        R[${key}_held,$who]=$(since "$start")
      else
        R[${key}_held,$who]=never
      fi
    else
      R[${key}_held,$who]=${R[${key}_wall,$who]}
    fi
    # shellcheck disable=SC2046
    R[${key}_cpu,$who]=$(awk -v a="$cpu" -v b="$(cpu_seconds $($pids_of))" -v n="$files" 'BEGIN { printf "%.3f", 1000 * (b - a) / n }')
    R[${key}_requests,$who]=$(awk -v a="$lines" -v b="$(log_lines)" -v n="$files" 'BEGIN { printf "%.2f", (b - a) / n }')
  done
  # The folder removed through the tool, so that the next state starts from the same drive.
  rm -rf "$dir" || echo "$who, $state: the workload folder could not be removed: $(ls "$dir" 2>&1 | head -n 3)" >> "$WL_WARNINGS"
  if [ -n "$cloud" ]; then
    wait_until "$TIMEOUT" "$who's workload folder to leave the cloud" gone "$cloud" || true
  fi
}

no_pids() { :; }
pass_pids() { echo "$PASS_PID"; }
orvane_daemon_pids() { daemon_pids; }

# One run of the workloads: for each state of the drive, the tools one after the other.
run_workloads() {
  measure workloads || return 0
  local state fill start folder
  echo "Workloads..."
  for state in "${WL_STATES[@]}"; do
    fill=${state%%:*} start=${state##*:}
    folder="workloads/$fill-$start"
    place_other_files "$fill" local
    run_workload_set local "$state" "$WL_LOCAL/$folder-local" "" no_pids
    if want passthrough; then
      start_passthrough
      run_workload_set pass "$state" "$PASS$WL_LOCAL/$folder-pass" "" pass_pids
      stop_passthrough
    fi
    place_other_files "$fill" cloud
    if want rclone; then
      [ "$start" = fresh ] && rm -rf "$WORK/rclone-cache"
      start_rclone
      run_workload_set rclone "$state" "$RCLONE_MNT/$folder-rclone" "$ROOT/$folder-rclone" rclone_pids
      unmount "$RCLONE_MNT"; stop_pid "$RCLONE_PID"; RCLONE_PID=0
    fi
    if want orvane; then
      [ "$start" = fresh ] && fresh_orvane_home
      start_orvane
      run_workload_set orvane "$state" "$ORVANE_MNT/$folder-orvane" "$ROOT/$folder-orvane" orvane_daemon_pids
      stop_orvane
    fi
    rm -rf "$WL_LOCAL/$folder"-* "$ROOT/$folder"-*
  done
  place_other_files empty local
  rm -rf "$WORK/rclone-cache"
}

# ---------------------------------------------------------------------------------------------------
# The tables: a cell is the worst run (the longest time, the most requests or CPU; "never" or "failed"
# before any number); a ratio is the worst of the runs' ratios.
worst_of() {  # worst_of KEY WHO
  runs_of "$1" "$2" | awk '$1 ~ /^[0-9.]+$/ { if (n++ == 0 || $1 + 0 > w) w = $1 + 0; next } $1 != "n/a" { text = $1 }
    END { if (text != "") print text; else if (n) printf "%.2f\n", w; else print "n/a" }'
}
worst_ratio() {  # worst_ratio KEY_A WHO_A KEY_B WHO_B: the largest A / B of a run
  paste <(runs_of "$1" "$2") <(runs_of "$3" "$4") | awk '
    $1 ~ /^[0-9.]+$/ && $2 ~ /^[0-9.]+$/ && $2 > 0 { r = $1 / $2; if (n++ == 0 || r > w) w = r; next }
    $1 == "never" || $1 == "failed" { text = $1 }
    END { if (text != "") print text; else if (n) printf "%.2f\n", w; else print "n/a" }'
}
print_workloads() {
  measure workloads || return 0
  local state name key o_pass o_rclone o_rclone_held
  local held=0 missed=0 unmeasured=0 missed_list=""
  echo
  echo "Workloads: an archive of ${WL_TREE_FILES:-?} files (${WL_TREE_MB:-?} MB), a repository of ${WL_CLONE_FILES:-?} files (${WL_COMMITS} commits);"
  echo "the drive empty or holding $OTHER_FILES other files, fresh or after a restart. Runs: $RUNS_DONE of $RUNS. Seconds, the worst"
  echo "run; \"held\": until the cloud holds the result; ratios: the worst run's; requests (the fake cloud's log) and"
  echo "CPU ms (user + system) per file from the start until held: Orvane's daemon; rclone's and the passthrough's process."
  if [ "${#LOAD_SAMPLES[@]}" -gt 0 ]; then
    printf '%s\n' "${LOAD_SAMPLES[@]}" | sort -n | awk -v p="$(nproc)" '{ v[NR] = $1 } END { printf "Load (1 min) at the workloads'"'"' starts: %s to %s, median %s, on %d processors.\n", v[1], v[NR], v[int((NR + 1) / 2)], p }'
  fi
  for state in "${WL_STATES[@]}"; do
    echo
    echo "== ${state%%:*} drive, ${state##*:}"
    printf '%-26s %6s %7s %7s %7s %7s %7s  %7s %7s %7s  %6s %7s %7s %7s\n' "workload" "local" "passth" "Orvane" "held" \
      "rclone" "held" "O/pass" "O/rcl" "held" "req/f" "CPU O" "rclone" "passth"
    for name in "${WORKLOADS[@]}"; do
      key="wl_${state/:/_}_$name"
      o_pass=$(worst_ratio "${key}_wall" orvane "${key}_wall" pass)
      o_rclone=$(worst_ratio "${key}_wall" orvane "${key}_wall" rclone)
      o_rclone_held=$(worst_ratio "${key}_held" orvane "${key}_held" rclone)
      printf '%-26s %6s %7s %7s %7s %7s %7s  %7s %7s %7s  %6s %7s %7s %7s\n' "${WL_LABEL[$name]}" \
        "$(worst_of "${key}_wall" local)" "$(worst_of "${key}_wall" pass)" \
        "$(worst_of "${key}_wall" orvane)" "$(worst_of "${key}_held" orvane)" \
        "$(worst_of "${key}_wall" rclone)" "$(worst_of "${key}_held" rclone)" \
        "$o_pass" "$o_rclone" "$o_rclone_held" "$(worst_of "${key}_requests" orvane)" \
        "$(worst_of "${key}_cpu" orvane)" "$(worst_of "${key}_cpu" rclone)" "$(worst_of "${key}_cpu" pass)"
      if [[ ! "$o_pass$o_rclone$o_rclone_held" =~ ^[0-9.]+$ ]] && [[ "$o_pass$o_rclone$o_rclone_held" != *never* ]] &&
         [[ "$o_pass$o_rclone$o_rclone_held" != *failed* ]]; then
        unmeasured=$(( unmeasured + 1 ))
      elif awk -v a="$o_pass" -v b="$o_rclone" -v c="$o_rclone_held" 'BEGIN { exit !(a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && c ~ /^[0-9.]+$/ && a <= 1.5 && b < 1 && c < 1) }'; then
        held=$(( held + 1 ))
      else
        missed=$(( missed + 1 )) missed_list+="${missed_list:+; }${state} ${WL_LABEL[$name]}"
      fi
    done
  done
  echo
  echo "Goal: each workload at most 1.5 x the passthrough's time and less than rclone's (by wall clock and until"
  echo "held), in the worst run of every state: held by $held, missed by $missed${missed_list:+ ($missed_list)}, not"
  echo "measured (a tool left out or not reached) $unmeasured."
  # ORVANE_BENCH_FIGURES=FILE: every run's figures of the workloads there, a line each (state and workload,
  # figure, tool, run, value), for a look beyond the worst run.
  if [ -n "${ORVANE_BENCH_FIGURES:-}" ]; then
    local entry run
    for (( run=1; run <= RUNS_DONE; run++ )); do
      for entry in "${!ALL[@]}"; do
        [[ "$entry" == wl_*",$run" ]] || continue
        printf '%s\t%s\n' "${entry//,/$'\t'}" "${ALL[$entry]}"
      done
    done | LC_ALL=C sort > "$ORVANE_BENCH_FIGURES"
    echo "Every run's figures: $ORVANE_BENCH_FIGURES"
  fi
  if [ -s "$WL_WARNINGS" ]; then
    echo "Commands that did not end well (timed all the same):"
    sed 's/^/  /' "$WL_WARNINGS"
  fi
}
