// The bus events of the upload service: a drive's recent uploads or its scheduled uploads were stored
// anew (each progress report of a daemon stores the scheduled uploads, so running uploads make a stream
// of these). The recents list refreshes on them.
#pragma once

#include <string>
#include <vector>

#include "Common/EventBus/OVEvent.h"
#include "Services/UploadService/DKFileTransferProgress.h"
#include "Services/UploadService/DKUploadResult.h"

// Immutable after construction.
class DKUploadServiceDidUpdateRecentlyUploadedEvent : public OVEvent {
public:
    DKUploadServiceDidUpdateRecentlyUploadedEvent(std::vector<DKUploadResult> recentlyUploaded, std::string driveId)
        : recentlyUploaded(std::move(recentlyUploaded)), driveId(std::move(driveId))
    {
    }
    const std::vector<DKUploadResult> recentlyUploaded;
    const std::string driveId;
};

// A drive's failed and skipped uploads were stored anew (the whole list); the sync-status service counts
// and retries from them. Immutable after construction.
class DKUploadServiceDidUpdateFailedUploadsEvent : public OVEvent {
public:
    DKUploadServiceDidUpdateFailedUploadsEvent(std::vector<DKUploadResult> uploadFailures, std::string driveId)
        : uploadFailures(std::move(uploadFailures)), driveId(std::move(driveId))
    {
    }
    const std::vector<DKUploadResult> uploadFailures;
    const std::string driveId;
};

// Immutable after construction.
class DKUploadServiceDidUpdateScheduledUploadsEvent : public OVEvent {
public:
    DKUploadServiceDidUpdateScheduledUploadsEvent(std::vector<DKFileTransferProgress> uploads, std::string driveId)
        : uploads(std::move(uploads)), driveId(std::move(driveId))
    {
    }
    const std::vector<DKFileTransferProgress> uploads;
    const std::string driveId;
};
