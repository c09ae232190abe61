// The records that flow through the Office chain of checks: each step takes the previous one's record
// and adds what it found.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Components/OpenFileManager/DesktopApplication.h"
#include "Components/OpenFileManager/FileExtension.h"
#include "Components/UserPreferences/CollaborationSettings.h"
#include "Components/Locking/RemoteFileLockBridge.h"
#include "PartnerIntegrations/Integration.h"

using RemoteFileLock = OVRemoteFileLock;

// The chain's input: the document and its default application.
struct OpenFileRecordA {
    std::string localPath;
    DesktopApplication application;
    FileExtension fileExtension = FileExtension::wordProcessing;
};

struct OpenFileRecordB {
    std::string localPath;
    CollaborativeApplication application = CollaborativeApplication::word;
};

struct OpenFileRecordC {
    std::string localPath;
    std::string remotePath;  // the document's path inside the drive as the cloud names it
    std::shared_ptr<Drive> drive;
    CollaborativeApplication application = CollaborativeApplication::word;
};

struct OpenFileRecordD : OpenFileRecordC {
    CollaborationSettings settings = CollaborationSettings::defaultSettings();
};

struct OpenFileRecordE : OpenFileRecordD {
    std::optional<RemoteFileLock> lock;
};

// One integration the co-editing dialog offers, with the document's lock and the integration of the
// lock's session.
struct IntegrationWrapperForCollaboration {
    partnerkit::Integration integration;
    std::optional<RemoteFileLock> lock;
    std::optional<partnerkit::Integration> integrationAssociatedWithLock;
};

// The chain's result.
struct OpenFileRecordF : OpenFileRecordD {
    std::optional<partnerkit::Integration> integration;  // the proposed one
    std::vector<IntegrationWrapperForCollaboration> integrations;
    std::optional<RemoteFileLock> lock;
};
