#include "Services/UIActionService/Integrations/ContextMenuCollaborationItem.h"

#include <filesystem>
#include <sstream>

std::optional<std::string> ContextMenuCollaborationItem::localPathForCloudPath(const Drive& drive, const std::string& cloudPath)
{
    if (drive.mountPoint.empty() || cloudPath.empty() || cloudPath.front() != '/')
        return std::nullopt;
    std::string relative = cloudPath;
    std::string start = drive.cloudStartPath;
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    if (!start.empty() && start != "/") {
        if (relative != start && !relative.starts_with(start + "/"))
            return std::nullopt;
        relative = relative.substr(start.size());
    }
    std::filesystem::path local(drive.mountPoint);
    std::stringstream components(relative);
    std::string component;
    bool any = false;
    while (std::getline(components, component, '/')) {
        if (component.empty())
            continue;
        if (component == "." || component == "..")
            return std::nullopt;
        local /= component;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return local.string();
}
