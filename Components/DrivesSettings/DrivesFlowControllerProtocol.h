// What the drives page asks of its flow: add a drive, open the configure-drive dialog and the advanced
// window of a drive, close that window, start or close login sessions and close the main window.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"
#include "Components/DrivesSettings/DrivesListItem.h"

// Main queue only.
class DrivesFlowControllerProtocol {
public:
    virtual ~DrivesFlowControllerProtocol() = default;
    virtual void addDrive() = 0;
    // previouslyConnected: the drive was mounted and unmounted for the configuration.
    virtual void configure(const std::shared_ptr<Drive>& drive, bool previouslyConnected) = 0;
    virtual void showAdvanced(const std::shared_ptr<Drive>& drive) = 0;
    // Closes the drive's advanced window and forgets it; nothing when it has none.
    virtual void closeAdvancedWindow(const Drive& drive) = 0;
    virtual bool hasAdvancedWindow(const std::string& driveUUID) const = 0;
    // The login session still open for a drive that went, if any.
    virtual void closeLoginSession(const std::string& driveID) = 0;
    virtual void startPendingDriveLoginSession(const PendingDriveItem& pendingDrive) = 0;
    // Closes the main popover or window.
    virtual void closeRootUIContainer() = 0;
};
