#!/usr/bin/env bash
# Builds the libraries of the daemon, the engines, the IPC layer and the application's services and
# components with clang's lock analysis as the only error, into build-locks/: a check build, nothing from it
# runs. It fails when state marked GUARDED_BY is touched without its lock, or a REQUIRES function is called
# without it. Then it plants an unlocked access in each checked target (compiled with that target's own
# flags) and fails unless the analysis reports it there: a target built without the analysis would pass
# any lock it forgets. Last, it takes a lock out of a few functions of our own (the upload hand-off code)
# and fails unless each is reported: state guarded by comment only would pass. Extra arguments go to
# cmake --build.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ORVANE_ROOT/scripts/install-deps.sh"
dir="$ORVANE_ROOT/build-locks"

# Every library and program of these folders (the daemon among them). One made without orvane_add_library
# or orvane_add_executable lacks the analysis's flags, and the planted access below finds it.
checked_folders=(Platform Common CQRS Locking Modules Upload FileSystem Services Components)
mapfile -t targets < <(cd "$ORVANE_ROOT" && find "${checked_folders[@]}" -name CMakeLists.txt -print0 |
  xargs -0 grep -hE '^\s*(orvane_)?add_(library|executable)\(' | grep -vE 'INTERFACE|IMPORTED|ALIAS' |
  sed -E 's/^\s*(orvane_)?add_(library|executable)\(([A-Za-z0-9_]+).*/\3/' | sort -u)

ORVANE_BUILD_TYPE=Debug orvane_configure "$dir" -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
  -DORVANE_THREAD_SAFETY_ANALYSIS=ON -DORVANE_BUILD_TESTS=OFF
cmake --build "$dir" -j "$ORVANE_JOBS" --target "${targets[@]}" "$@"

ORVANE_JOBS="$ORVANE_JOBS" python3 - "$dir/compile_commands.json" "${targets[@]}" <<'EOF'
import concurrent.futures, json, os, re, shlex, subprocess, sys, tempfile

commands, targets = sys.argv[1], sys.argv[2:]
planted = r'''
#include "Platform/Dispatch/Mutex.h"
namespace {
struct PlantedLockCheck {
    Mutex mutex;
    int value GUARDED_BY(mutex) = 0;
    int lockedRead() { MutexLock lock(mutex); return value; }
    int unlockedRead() { return value; }  // planted: must be reported
};
}  // namespace
int plantedLockCheck() { PlantedLockCheck check; return check.lockedRead() + check.unlockedRead(); }
'''
entries = json.load(open(commands))


def check(target):
    entry = next((e for e in entries if re.search(rf"(^|[ /])CMakeFiles/{target}\.dir/", e.get("output", e["command"]))
                  and e["file"].endswith(".cpp")), None)
    if entry is None:
        return f"{target}: no C++ source in the check build"
    words = shlex.split(entry["command"])
    if os.path.basename(words[0]) == "ccache":
        words = words[1:]
    command, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = True
        elif word != entry["file"]:
            command.append(word)
    command += ["-fsyntax-only", planted_source]
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    reported = [line for line in result.stderr.splitlines() if "error:" in line]
    if result.returncode == 0 or len(reported) != 1 or "requires holding mutex 'mutex'" not in reported[0] \
            or ":8:" not in reported[0]:
        return f"{target}: the planted unlocked read was not reported alone\n{result.stderr}"
    return None


with tempfile.TemporaryDirectory() as scratch:
    planted_source = os.path.join(scratch, "PlantedLockCheck.cpp")
    with open(planted_source, "w") as out:
        out.write(planted)
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(os.environ.get("ORVANE_JOBS", "4"))) as pool:
        failures = [failure for failure in pool.map(check, targets) if failure]
if failures:
    print("Lock analysis self-check failed:\n  " + "\n  ".join(failures))
    sys.exit(1)
print(f"Lock analysis: a planted unlocked read is reported in each of the {len(targets)} checked targets")
EOF

# The same in code of our own: each source below is compiled with one lock taken out of it (the first
# line holding it inside the named function, between its first line and the brace that closes it in the
# first column) and must be reported, by the mutex's name. A class whose members are guarded by comment
# only, or by a plain std::mutex, passes any lock it forgets. A function that holds no such line fails
# the check: the same line taken out of a later function would prove nothing about this one.
#   source | the function's first line | the lock line taken out | the mutex the report names
planted_locks=(
  "FileSystem/Transfers/DaemonTransfers/DaemonTransfersAdapters.cpp|bool DaemonFuseUploading::isUploadInProgressAtPath(|MutexLock lock(m_queuedMutex);|m_queuedMutex"
  "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.cpp|std::vector<UploadHandOffJournal::Entry> UploadHandOffJournal::pending()|MutexLock lock(m_mutex);|m_mutex"
  "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.cpp|std::optional<std::vector<std::string>> RealDaemonTransfers::recordedUploads()|MutexLock lock(m_mutex);|m_mutex"
)
python3 - "$dir/compile_commands.json" "$ORVANE_ROOT" "${planted_locks[@]}" <<'EOF'
import json, os, shlex, subprocess, sys, tempfile

commands, root, plants = sys.argv[1], sys.argv[2], sys.argv[3:]
entries = {os.path.realpath(os.path.join(e["directory"], e["file"])): e for e in json.load(open(commands))}
failures = []
with tempfile.TemporaryDirectory() as scratch:
    for plant in plants:
        source, function, lock_line, mutex = plant.split("|")
        path = os.path.realpath(os.path.join(root, source))
        entry = entries.get(path)
        if entry is None:
            failures.append(f"{source}: not in the check build")
            continue
        lines = open(path).read().split("\n")
        start = next((i for i, line in enumerate(lines) if line.startswith(function)), None)
        if start is None:
            failures.append(f"{source}: no function '{function}'")
            continue
        end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("}")), None)
        if end is None:
            failures.append(f"{source}: no closing brace in the first column after '{function}'")
            continue
        taken = next((i for i in range(start, end) if lines[i].strip() == lock_line), None)
        if taken is None:
            failures.append(f"{source}: no line '{lock_line}' in '{function}' (lines {start + 1}-{end + 1})")
            continue
        planted = os.path.join(scratch, os.path.basename(source))
        with open(planted, "w") as out:
            out.write("\n".join(lines[:taken] + ["    // planted: the lock is taken out"] + lines[taken + 1:]))
        words = shlex.split(entry["command"])
        if os.path.basename(words[0]) == "ccache":
            words = words[1:]
        command, skip = [], False
        for word in words:
            if skip:
                skip = False
            elif word in ("-o", "-c"):
                skip = True
            elif os.path.realpath(os.path.join(entry["directory"], word)) != path:
                command.append(word)
        # Quoted includes are looked for in the original's folder, as they would be for the original.
        command += ["-iquote", os.path.dirname(path), "-fsyntax-only", planted]
        result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
        reported = [line for line in result.stderr.splitlines() if "error:" in line and f"mutex '{mutex}'" in line]
        if result.returncode == 0 or not reported:
            failures.append(f"{source}: the lock taken out after '{function}' was not reported\n{result.stderr}")
if failures:
    print("Lock analysis self-check failed:\n  " + "\n  ".join(failures))
    sys.exit(1)
print(f"Lock analysis: a lock taken out of our code is reported in each of the {len(plants)} places it was taken from")
EOF
echo "Lock analysis: no finding"
