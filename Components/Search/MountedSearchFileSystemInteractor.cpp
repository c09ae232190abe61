/*
 * Answers file requests given as cloud paths by turning them into paths below a drive's mount
 * point and testing or opening those. The translation runs on the caller's thread and the file
 * work on the work queue; the completion then arrives on the main queue. A path that does not
 * translate takes the same route and ends as false. Sharing does no file work and answers with no
 * address.
 */
#include "Components/Search/MountedSearchFileSystemInteractor.h"

#include <system_error>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Process/ProcessRunner.h"

namespace {

bool openWithDesktop(const std::filesystem::path& path)
{
    ProcessOptions options;
    options.timeout = std::chrono::seconds(30);  // a handler that never returns does not hold the queue
    // Holds the calling queue while the command runs; only exit status 0 counts as opened.
    auto result = ProcessRunner::run("xdg-open", {path.string()}, options);
    return result && result->exitStatus == 0;
}

}  // namespace

// A custom opener replaces the desktop command for files and folders alike; an empty one selects
// xdg-open.
MountedSearchFileSystemInteractor::MountedSearchFileSystemInteractor(Opener opener, std::shared_ptr<DispatchQueue> workQueue)
    : m_opener(opener ? std::move(opener) : Opener(openWithDesktop)),
      m_workQueue(workQueue ? std::move(workQueue) : DispatchQueue::global())
{
}

std::optional<std::filesystem::path> MountedSearchFileSystemInteractor::localPath(const std::string& cloudPath, const Drive& drive)
{
    // Without this check an empty mount point would give a relative path, resolved against the
    // process's working directory.
    if (drive.mountPoint.empty())
        return std::nullopt;
    // The start path's components match without regard to letter case, as the service's names do.
    auto below = CloudPath::isRoot(drive.cloudStartPath)
                     ? std::optional(CloudPath::components(cloudPath))
                     : CloudPath::relativeComponents(cloudPath, drive.cloudStartPath, [](const std::string& a, const std::string& b) {
                           return Unicode::caseFolded(a) == Unicode::caseFolded(b);
                       });
    if (!below)
        return std::nullopt;
    // With mount point /mnt/d and start path /Team, the cloud path /team/Docs/a.txt leaves Docs
    // and a.txt, which gives /mnt/d/Docs/a.txt.
    std::filesystem::path local(drive.mountPoint);
    for (const auto& component : *below) {
        if (component == "." || component == "..")
            return std::nullopt;  // a path from outside never leaves the mount
        local /= component;
    }
    return local;
}

void MountedSearchFileSystemInteractor::run(std::function<bool()> work, std::function<void(bool)> completion)
{
    m_workQueue->async([work = std::move(work), completion = std::move(completion)] {
        // A slow mount holds up the work queue here and not the main queue.
        bool outcome = work();
        DispatchQueue::main()->async([completion, outcome] { completion(outcome); });
    });
}

void MountedSearchFileSystemInteractor::fileExists(const std::string& cloudPath, const Drive& drive,
                                                   std::function<void(bool exists)> completion)
{
    // Resolved before queueing, so the block carries its own path and not the drive reference,
    // which may not outlive this call.
    auto local = localPath(cloudPath, drive);
    run([local] {
        std::error_code error;
        // The error_code form reports a failed lookup as false instead of throwing out of the
        // queued block.
        return local && std::filesystem::exists(*local, error);
    }, std::move(completion));
}

void MountedSearchFileSystemInteractor::openFile(const std::string& cloudPath, const Drive& drive,
                                                 std::function<void(bool opened)> completion)
{
    auto local = localPath(cloudPath, drive);
    run([local, opener = m_opener] { return local && opener(*local); }, std::move(completion));
}

void MountedSearchFileSystemInteractor::showInFolder(const std::string& cloudPath, const Drive& drive,
                                                     std::function<void(bool shown)> completion)
{
    auto local = localPath(cloudPath, drive);
    // The && stops at an absent path, so parent_path() is reached only with a value. The opener
    // gets the containing folder: for /mnt/d/Docs/a.txt that is /mnt/d/Docs.
    run([local, opener = m_opener] { return local && opener(local->parent_path()); }, std::move(completion));
}

void MountedSearchFileSystemInteractor::share(const std::vector<std::string>&, bool, const Drive&,
                                              std::function<void(std::optional<std::string> address)> completion)
{
    // Posted and not called directly, so the completion arrives through the main queue as it does
    // for the other requests.
    DispatchQueue::main()->async([completion = std::move(completion)] { completion(std::nullopt); });
}
