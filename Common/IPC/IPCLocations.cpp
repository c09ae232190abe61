#include "Common/IPC/IPCLocations.h"

#include "Common/WorkingDirectory/OVWorkingDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kErrorDomain = "com.orvane.ipc.configuration.error";

std::filesystem::path environmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value || value[0] != '/')
        return {};
    return value;
}

}  // namespace

IPCLocations IPCLocations::fromEnvironment()
{
    IPCLocations locations;
    locations.applicationSupportFolder = OVWorkingDirectory::applicationSupportContainerURL();
    locations.finderExtensionFolder = OVWorkingDirectory::finderExtensionSandboxPath();
    std::filesystem::path runtime = environmentPath("XDG_RUNTIME_DIR");
    locations.runtimeFolder = runtime.empty() ? locations.applicationSupportFolder / "IPC" : runtime / "orvane";
    return locations;
}

IPCLocations IPCLocations::underFolder(const std::filesystem::path& root)
{
    return IPCLocations{root, root / "FinderExtension", root / "IPC"};
}

Status IPCLocations::ensurePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return makeUnexpected(Error::make(kErrorDomain, errno, std::string("Cannot create the IPC runtime folder: ") +
                                                                   std::strerror(errno),
                                          {{"directory_path", folder.string()}}));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return makeUnexpected(Error::make(kErrorDomain, errno, "Cannot inspect the IPC runtime folder.",
                                          {{"directory_path", folder.string()}}));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return makeUnexpected(Error::make(kErrorDomain, EPERM,
                                          "The IPC runtime folder is not a folder owned by this user.",
                                          {{"directory_path", folder.string()}}));
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return makeUnexpected(Error::make(kErrorDomain, errno, "Cannot make the IPC runtime folder private.",
                                          {{"directory_path", folder.string()}}));
    return {};
}
