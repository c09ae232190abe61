/*
 * Maps a cloud path to the local path of the same document under the drive's mount point, refusing
 * whatever would not lie below it.
 */
#include "Services/UIActionService/Integrations/ContextMenuCollaborationItem.h"

#include <filesystem>
#include <functional>

#include "Common/CloudPath/CloudPath.h"

std::optional<std::string> ContextMenuCollaborationItem::localPathForCloudPath(const Drive& drive, const std::string& cloudPath)
{
    if (drive.mountPoint.empty() || cloudPath.empty() || cloudPath.front() != '/')
        return std::nullopt;
    // With start path /Team, the cloud path /Team/Docs/a.txt leaves Docs and a.txt, which are then
    // appended to the mount point.
    auto below = CloudPath::isRoot(drive.cloudStartPath)
                     ? std::optional(CloudPath::components(cloudPath))
                     : CloudPath::relativeComponents(cloudPath, drive.cloudStartPath, std::equal_to<>());
    if (!below)
        return std::nullopt;
    std::filesystem::path local(drive.mountPoint);
    bool any = false;
    for (const auto& component : *below) {
        if (component == "." || component == "..")
            return std::nullopt;
        local /= component;
        any = true;
    }
    // The start path itself leaves no components and would name the mount point, not a document.
    if (!any)
        return std::nullopt;
    return local.string();
}
