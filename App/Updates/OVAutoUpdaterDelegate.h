// Told by the automatic updater when the application that runs is not the version that ran last time.
#pragma once

#include <optional>
#include <string>

class OVAutoUpdater;

class OVAutoUpdaterDelegate {
public:
    virtual ~OVAutoUpdaterDelegate() = default;
    // previousVersion: none on the first start after installation.
    virtual void autoUpdaterDidDetectVersionChange(OVAutoUpdater& updater, const std::optional<std::string>& previousVersion,
                                                   const std::string& newVersion) = 0;
};
