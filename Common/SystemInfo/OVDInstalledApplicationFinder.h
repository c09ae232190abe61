// The installed applications of a Linux desktop: the names of the desktop entries (.desktop files of
// type Application) in the applications folders of the XDG data folders. A user's entry hides a system
// entry with the same id, and entries marked Hidden count as removed.
#pragma once

#include <filesystem>
#include <vector>

#include "Common/SystemInfo/OVDInstalledApplicationFinderProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods. Searches run on the given queue (default: the global concurrent queue).
class OVDInstalledApplicationFinder final : public OVDInstalledApplicationFinderProtocol {
public:
    // `applicationFolders`: in precedence order; none for $XDG_DATA_HOME/applications followed by
    // <each of $XDG_DATA_DIRS>/applications.
    explicit OVDInstalledApplicationFinder(std::optional<std::vector<std::filesystem::path>> applicationFolders = {},
                                           DispatchQueuePtr queue = nullptr);

    // The runner is not needed here: the entries are read directly.
    void findApplicationsByShellRunner(std::shared_ptr<DKShellRunnerProtocol> shellRunner,
                                       std::weak_ptr<OVDInstallApplicationFinderDelegate> delegate) override;
    void findApplicationsWithDelegate(std::weak_ptr<OVDInstallApplicationFinderDelegate> delegate) override;

    // The search itself, on the calling thread: names in folder precedence, then entry id order.
    static std::vector<std::string> installedApplications(const std::vector<std::filesystem::path>& folders);
    static std::vector<std::filesystem::path> defaultApplicationFolders();

private:
    // Set once in the constructor.
    const std::vector<std::filesystem::path> m_applicationFolders;
    const DispatchQueuePtr m_queue;
};
