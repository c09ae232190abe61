// What the co-editing session window shows: the state of its processing step, computed afresh on every
// read from the document's upload, the connection of its drive and the paused display's timer; and the
// window's two actions, "Continue" and "Try again".
//
// After a loss of connection the step shows paused for the paused display's duration (the launch
// context's "pausedScreenDisplayDuration" in seconds, 30 when absent), then the no-connection failure.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Components/Collaboration/CollaborationSessionFlowDelegate.h"
#include "Components/Collaboration/CollaborationSkippedFilesProvider.h"
#include "Components/Collaboration/CollaborationStep.h"
#include "Components/Collaboration/CollaborationUploadsProvider.h"
#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/Mutex.h"

class ConnectionStatus;

// Owner: the session window's controller. Main queue: all methods but the observation callbacks, which
// may arrive on any thread and only replace the upload, touch the timer and call onChange.
class CollaborationSessionViewModel final : public std::enable_shared_from_this<CollaborationSessionViewModel> {
public:
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

    struct Collaborators {
        std::shared_ptr<CollaborationIntegrationsProvider> integrationsProvider;  // required
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;           // required
        std::shared_ptr<CollaborationUploadsProvider> uploadsProvider;            // none: no upload known
        std::shared_ptr<CollaborationSkippedFilesProvider> skippedFilesProvider;  // none: "Try again" does nothing
        std::shared_ptr<SkippedFilesManager> skippedFilesManager;
        std::chrono::milliseconds pausedDisplayDuration = std::chrono::seconds(30);
        Schedule schedule;  // default: the main queue after the delay
    };

    static constexpr const char* kPausedDisplayDurationKey = "pausedScreenDisplayDuration";

    static std::shared_ptr<CollaborationSessionViewModel> create(std::string remotePath, std::shared_ptr<Drive> drive,
                                                                 std::optional<std::string> fileId, Collaborators collaborators,
                                                                 std::weak_ptr<CollaborationSessionFlowDelegate> flowDelegate);

    CollaborationStepState state() const;
    // Starts following the uploads and the connection; onChange runs whenever either changes (on any thread).
    void observe(std::function<void()> onChange);
    // Starts the paused display's timer unless one is running; onFire runs when it fires (on the schedule's queue).
    void startPausedTimer(std::function<void()> onFire);
    void continueCollaboration();
    void tryAgain();

    // The observations' handlers (tests call them directly).
    void uploadsDidChange(const std::vector<CollaborationUpload>& uploads, const std::function<void()>& onChange);
    void connectionDidChange(bool driveConnected, const std::function<void()>& onChange);
    // Connected: interface and sync enabled, and the drive not in a disconnected state (none recorded counts
    // as connected).
    static bool isDriveConnected(const ConnectionStatus& status, const std::string& driveId);

    const std::optional<std::string>& fileId() const { return m_fileId; }
    const std::string& remotePath() const { return m_remotePath; }
    const std::shared_ptr<Drive>& drive() const { return m_drive; }

private:
    CollaborationSessionViewModel(std::string remotePath, std::shared_ptr<Drive> drive, std::optional<std::string> fileId,
                                  Collaborators collaborators, std::weak_ptr<CollaborationSessionFlowDelegate> flowDelegate);

    struct PausedTimer {
        bool valid = true;  // false once fired or invalidated
        bool fired = false;
    };

    // Set once in the constructor.
    const std::string m_remotePath;
    const std::shared_ptr<Drive> m_drive;
    const Collaborators m_collaborators;
    const std::weak_ptr<CollaborationSessionFlowDelegate> m_flowDelegate;
    // Main queue.
    std::optional<std::string> m_fileId;
    std::shared_ptr<void> m_uploadsToken;
    ConnectionObservationTokenPtr m_connectionToken;
    // Any thread.
    mutable Mutex m_mutex;
    std::optional<CollaborationUpload> m_upload GUARDED_BY(m_mutex);
    std::shared_ptr<PausedTimer> m_timer GUARDED_BY(m_mutex);
};
