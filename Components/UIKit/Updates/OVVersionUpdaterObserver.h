// The observers of the version updater: told of every finished and every aborted update check.
#pragma once

#include <optional>

#include "Platform/Error.h"

class OVVersionUpdater;

class OVVersionUpdaterObserver {
public:
    virtual ~OVVersionUpdaterObserver() = default;
    // Called on the thread that called the notify operation (or registerWithObserver).
    virtual void versionUpdaterDidCheckNewVersion(OVVersionUpdater& updater, bool newVersionAvailable) = 0;
    virtual void versionUpdaterDidAbortChecking(OVVersionUpdater& updater, const std::optional<Error>& error) = 0;
};
