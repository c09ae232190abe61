// The in-process events the drives service fires on the event bus. A listener registered for
// DrivesServiceEvent receives the mounted, unmounted, removed, updated, token-changed and added events;
// the other events stand alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/EventBus/OVEvent.h"
#include "Common/Models/Account.h"
#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Services/DrivesService/FileState.h"
#include "Services/DrivesService/PendingDrive.h"

// Immutable after construction.
class DrivesServiceEvent : public OVEvent {
public:
    DrivesServiceEvent(std::shared_ptr<Drive> drive, std::shared_ptr<Token> token)
        : drive(std::move(drive)), token(std::move(token))
    {
    }
    const std::shared_ptr<Drive> drive;
    const std::shared_ptr<Token> token;
};

#define ORVANE_DRIVES_SERVICE_EVENT(Name)        \
    class Name : public DrivesServiceEvent {     \
    public:                                      \
        using DrivesServiceEvent::DrivesServiceEvent; \
    }
ORVANE_DRIVES_SERVICE_EVENT(DrivesServiceAddedDriveEvent);
ORVANE_DRIVES_SERVICE_EVENT(DrivesServiceRemovedDriveEvent);
ORVANE_DRIVES_SERVICE_EVENT(DrivesServiceMountedDriveEvent);
ORVANE_DRIVES_SERVICE_EVENT(DrivesServiceUnmountedDriveEvent);
ORVANE_DRIVES_SERVICE_EVENT(DrivesServiceUpdatedDriveEvent);
ORVANE_DRIVES_SERVICE_EVENT(DrivesServiceTokenChangedEvent);
#undef ORVANE_DRIVES_SERVICE_EVENT

class DrivesServiceSavedDriveEvent : public OVEvent {
public:
    explicit DrivesServiceSavedDriveEvent(Account account) : account(std::move(account)) {}
    const Account account;
};

class DrivesServiceCloudStartPathUpdatedEvent : public OVEvent {
public:
    explicit DrivesServiceCloudStartPathUpdatedEvent(std::shared_ptr<Drive> drive) : drive(std::move(drive)) {}
    const std::shared_ptr<Drive> drive;
};

class DrivesServiceOpenedOfflineFilesEvent : public OVEvent {
public:
    DrivesServiceOpenedOfflineFilesEvent(std::string driveID, std::vector<std::shared_ptr<FileState>> openedFiles)
        : driveID(std::move(driveID)), openedFiles(std::move(openedFiles))
    {
    }
    const std::string driveID;
    const std::vector<std::shared_ptr<FileState>> openedFiles;
};

class PendingDriveEvent : public OVEvent {
public:
    explicit PendingDriveEvent(std::shared_ptr<const PendingDrive> pendingDrive) : pendingDrive(std::move(pendingDrive)) {}
    const std::shared_ptr<const PendingDrive> pendingDrive;
};
class PendingDriveAddedEvent : public PendingDriveEvent {
public:
    using PendingDriveEvent::PendingDriveEvent;
};
class PendingDriveRemovedEvent : public PendingDriveEvent {
public:
    using PendingDriveEvent::PendingDriveEvent;
};
