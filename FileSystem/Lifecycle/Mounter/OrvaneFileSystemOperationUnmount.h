// The application's request to unmount a drive: only the daemon whose drive carries the requested name
// unmounts; every other daemon ignores it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperation.h"

class OrvaneDriveMounter;

// Queue: the daemon's IPC notification queue. The mounter must outlive the operation.
class OrvaneFileSystemOperationUnmount : public OrvaneFileSystemOperation {
public:
    // `driveName`: the name of the daemon's drive (the current user's), read at each request.
    OrvaneFileSystemOperationUnmount(OrvaneDriveMounter& driveMounter, std::function<std::string()> driveName);
    static std::unique_ptr<OrvaneFileSystemOperationUnmount> unmountWithDriveMounter(
        OrvaneDriveMounter& driveMounter, std::function<std::string()> driveName);

    // "unmount"
    std::string name() const override;
    // True, after asking the mounter to unmount, when "driveName" equals the daemon's drive name exactly;
    // false when it differs or is missing. The error is never set.
    bool execute(const nlohmann::json& parameters, Error* error) override;

private:
    // Set once in the constructor.
    OrvaneDriveMounter& m_driveMounter;
    std::function<std::string()> m_driveName;
};
