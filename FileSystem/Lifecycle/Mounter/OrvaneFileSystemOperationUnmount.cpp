/*
 * Compares the requested drive name with this daemon's own and passes a match on to the mounter;
 * any other request leaves the mount untouched.
 */
#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperationUnmount.h"

#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"

OrvaneFileSystemOperationUnmount::OrvaneFileSystemOperationUnmount(OrvaneDriveMounter& driveMounter,
                                                                   std::function<std::string()> driveName)
    : m_driveMounter(driveMounter), m_driveName(std::move(driveName))
{
}

std::unique_ptr<OrvaneFileSystemOperationUnmount> OrvaneFileSystemOperationUnmount::unmountWithDriveMounter(
    OrvaneDriveMounter& driveMounter, std::function<std::string()> driveName)
{
    return std::make_unique<OrvaneFileSystemOperationUnmount>(driveMounter, std::move(driveName));
}

std::string OrvaneFileSystemOperationUnmount::name() const { return "unmount"; }

bool OrvaneFileSystemOperationUnmount::execute(const nlohmann::json& parameters, Error*)
{
    if (!parameters.is_object())
        return false;
    auto found = parameters.find("driveName");
    // The type is checked first because get<std::string>() throws on a number or null.
    if (found == parameters.end() || !found->is_string())
        return false;
    if (found->get<std::string>() != m_driveName())
        return false;
    // The result is not known here: true means the request was passed on, and a refusal is
    // reported by the mounter.
    m_driveMounter.unmountOrvaneDrive();
    return true;
}
