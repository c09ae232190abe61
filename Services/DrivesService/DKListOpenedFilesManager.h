// Lists the processes that hold files inside a drive's mount point, so that an unmount refused because the
// volume is busy can name them in the log. The listing reads the process table ("/proc/<pid>/fd/*" and
// each process's working directory, root and executable) instead of running a tool: it only reads symbolic
// links, never touches the mounted file system (a hung daemon cannot block it), and the drive name never
// reaches a command line. Processes that end during the scan, or whose entries this user may not read, are
// skipped.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"

// Owner: whoever lists (the drive connector; std::shared_ptr). Thread-safe: stateless after construction;
// each listing runs on the background queue given at construction.
class DKListOpenedFilesManager {
public:
    // One element per open file: "<command> <pid> <user> <fd> <path>", where fd is the descriptor number,
    // or "cwd", "rtd" or "txt" for the working directory, root and executable. None: nothing is open.
    using Completion = std::function<void(std::optional<std::vector<std::string>> lines)>;

    // procRoot: the process table ("/proc"); queue none: the global queue.
    static std::shared_ptr<DKListOpenedFilesManager> listOpenedFilesManager(std::filesystem::path procRoot = "/proc",
                                                                            DispatchQueuePtr queue = nullptr);
    DKListOpenedFilesManager(std::filesystem::path procRoot, DispatchQueuePtr queue);

    // Lists the files open under directory/driveName (the path itself and everything below it) on the
    // background queue and calls the completion there. A drive name that is not one plain path component
    // lists nothing. A process table that cannot be read is logged ("lsof command exited with error") and
    // answers what was found.
    void openedFilesInMountingDirectory(const std::filesystem::path& directory, const std::string& driveName,
                                        Completion completion) const;

    // The scan itself, on the caller's thread: the lines for everything open at or below `target` (an
    // absolute path, compared as text after lexical normalization), or the error that stopped the scan of
    // the process table.
    struct Listing {
        std::vector<std::string> lines;
        std::optional<Error> error;
    };
    Listing openedFilesUnder(const std::filesystem::path& target) const;

private:
    // Set once in the constructor.
    const std::filesystem::path m_procRoot;
    const DispatchQueuePtr m_queue;
};
