// Small stand-ins for the open-file pipeline's collaborators: fixed drives, connected folders, lock
// answers, integrations, settings and a connection monitor with switches.
#pragma once

#include <map>
#include <mutex>

#include "Components/Locking/OVLockStatusFetcher.h"
#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/OpenFileManager/CollaborationSettingsStore.h"
#include "Components/OpenFileManager/OpenFileDrivesProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

// The UUID also ends the drive's name, and the user, domains and device are the same for all
// drives made here, so tests tell drives apart by UUID, mount point and start path. The final 42
// comes back as user ID "42" in the FileTooBig reason of the size check.
inline std::shared_ptr<Drive> makeDrive(const std::string& uuid, const std::string& mountPoint, const std::string& startPath = "/")
{
    auto drive = Drive::make("Drive " + uuid, uuid, mountPoint, "/offline", "ann", "acme.example.com", "acme.example.com", "device",
                             startPath, 42);
    drive->mountStatus = true;
    return drive;
}

inline partnerkit::Integration makeIntegration(const std::string& appId, const std::string& entryActionId, std::int64_t priority,
                                               nlohmann::json extra = nlohmann::json::object())
{
    nlohmann::json representation = {{"appId", appId}, {"entryActionId", entryActionId}, {"text", "Edit in " + appId},
                                     {"actionType", "open"}, {"collaboration", true}, {"collaborationPriority", priority}};
    // Keys in extra replace the defaults above and new ones are added, so this has to come after
    // them: {"actionType", "share"} turns the "open" entry into a share entry, while "limitations"
    // is simply added.
    representation.update(extra);
    return *partnerkit::Integration::fromJavaScriptRepresentation(representation);
}

// One object plays both providers, so a test can pass the same pointer twice to FileLocationStep
// and set up drives and connected folders in one place.
class FixedDrives final : public OpenFileDrivesProvider, public OpenFileConnectedFoldersProvider {
public:
    std::vector<std::shared_ptr<Drive>> drives;
    std::map<std::string, std::vector<ConnectedFolder>> folders;  // by drive UUID
    std::vector<std::shared_ptr<Drive>> mountedDrives() const override { return drives; }
    std::vector<ConnectedFolder> connectedFoldersForDrive(const Drive& drive) const override
    {
        // A lookup with find leaves the map untouched, which this const method needs; a drive
        // without an entry gets an empty list, not an error.
        auto found = folders.find(drive.driveUUID);
        return found == folders.end() ? std::vector<ConnectedFolder>{} : found->second;
    }
};

// Answers before fetchFileLockFor returns, which runStep depends on. With lock and error both
// empty, the answer means that the file has no lock.
class FixedLocks final : public OVLockStatusFetcher {
public:
    std::optional<OVRemoteFileLock> lock;
    std::optional<Error> error;
    // Keeps the paths in call order, so a test can see which path was asked for, or that the lock
    // step was not reached at all.
    std::vector<std::string> asked;
    void fetchFileLockFor(const Drive&, const std::string& path, Completion completion) override
    {
        asked.push_back(path);
        completion(lock, error);
    }
};

class FixedIntegrations final : public CollaborationIntegrationsProvider, public PartnerIntegrationInvoker {
public:
    std::vector<partnerkit::Integration> integrations;
    std::optional<std::string> fileId = "file-1";
    std::optional<std::string> address;
    std::vector<PartnerIntegrationInvocation> invoked;
    std::vector<partnerkit::Integration> integrationsForDrive(const Drive&, const std::vector<std::string>&) override { return integrations; }
    std::optional<std::string> fileIdForPath(const std::string&, const Drive&) override { return fileId; }
    void invokePartnerIntegration(const PartnerIntegrationInvocation& item, Completion completion) override
    {
        invoked.push_back(item);
        // Exactly one of the two results is set: with an address the error is empty, without one
        // the error is made here.
        completion(address, address ? std::nullopt : std::optional<Error>(Error::make("test", 1, "no address")));
    }
};

class MemorySettings final : public CollaborationSettingsStore {
public:
    CollaborationSettings settings = CollaborationSettings::defaultSettings();
    bool doubleClick = true;
    int stored = 0;
    int announced = 0;
    CollaborationSettings collaborationSettingsForDrive(const Drive&) const override { return settings; }
    // Counts writes made through the interface; a test that assigns settings directly leaves
    // stored as it was.
    void updateCollaborationSettings(const CollaborationSettings& newSettings, const Drive&) override
    {
        settings = newSettings;
        ++stored;
    }
    void updatePreferences() override { ++announced; }
    bool isDoubleClickCollaborationEnabled() const override { return doubleClick; }
};

// Two independent switches: internet answers the general questions, drive the per-drive ones. The
// quality answers and the offline list stay fixed, so offlineDrivesIds is empty even with drive
// set to false.
class SwitchedConnection final : public OVConnectionMonitorProtocol {
public:
    bool internet = true;
    bool drive = true;
    bool hasInternetConnection() const override { return internet; }
    bool isOnline() const override { return internet; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return internet; }
    bool isSyncEnabled() const override { return internet; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return drive; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return drive; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    // No callback is kept and the token is null, so flipping a switch notifies nobody; a step sees
    // the change when it asks again.
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

// Runs a step and returns what its completion got.
template <typename StepType, typename Input>
auto runStep(const std::shared_ptr<StepType>& step, Input input)
{
    using Output = typename StepType::OutputType;
    // The completion below writes to these locals by reference, so it has to run before the call
    // returns; a step that finished later would write to dead variables.
    std::optional<Output> output;
    std::optional<Error> error;
    int calls = 0;
    step->perform()(std::move(input), [&](std::optional<Output> o, std::optional<Error> e) {
        output = std::move(o);
        error = std::move(e);
        ++calls;
    });
    // Fails for a step that reports twice or not at all. EXPECT is needed, since ASSERT returns
    // without a value and this function has one to return.
    EXPECT_EQ(calls, 1);
    return std::make_pair(std::move(output), std::move(error));
}
