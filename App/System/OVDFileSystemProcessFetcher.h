// Finds the file-system daemons (OrvaneDriveFS) still running for this installation after an earlier run
// ended without unmounting: processes of the current user whose program is OrvaneDriveFS and whose
// application-support folder is this process's one.
#pragma once

#include <filesystem>
#include <sys/types.h>
#include <vector>

class OVDFileSystemProcessFetcherProtocol {
public:
    virtual ~OVDFileSystemProcessFetcherProtocol() = default;
    // Process ids (all > 1). Any thread.
    virtual std::vector<pid_t> orvaneDriveFSProcessList() = 0;
};

// Stateless apart from its construction values. Thread-safe: all methods.
class OVDFileSystemProcessFetcher : public OVDFileSystemProcessFetcherProtocol {
public:
    static constexpr const char* kDaemonProgramName = "OrvaneDriveFS";

    // procRoot: the process table to read (tests give their own folder).
    explicit OVDFileSystemProcessFetcher(std::filesystem::path procRoot = "/proc");

    std::vector<pid_t> orvaneDriveFSProcessList() override;

private:
    // Set once in the constructor.
    const std::filesystem::path m_procRoot;
};
