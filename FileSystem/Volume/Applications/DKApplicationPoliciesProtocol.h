// What an application may do on the drive, as the desktop-sync file system asks it: lock the files it
// opens, and be told when it may only read.
#pragma once

#include <optional>

#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"

// Thread-safe: all methods. The application may be unknown (none): the answers are then the defaults,
// it locks and gets no read-only warning.
class DKApplicationPoliciesProtocol {
public:
    virtual ~DKApplicationPoliciesProtocol() = default;
    // Opening a file from the application does not lock it in the cloud.
    virtual bool isApplicationRejectedToLock(const std::optional<DKApplicationInformation>& application) = 0;
    // The application is told that a file it opened is read-only for it (locked by someone else).
    virtual bool shouldApplicationShowReadOnlyWindow(const std::optional<DKApplicationInformation>& application) = 0;
};
