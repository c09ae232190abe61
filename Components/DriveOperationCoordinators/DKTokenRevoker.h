// Asks the service, in the background, to revoke the tokens issued to a removed drive's device. The
// requests wait while no network interface is up, are retried after a server error or a lost connection
// and given up when the service refuses (the token is already invalid, for instance). Nothing is kept on
// disk: revocations still pending end with the process.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Common/Models/Drive.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionObservationToken.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OperationQueue.h"

class OVBackendProvider;
class OVBackendService;
class OVConnectionMonitorProtocol;

// Owner: the drive remover's factory (std::shared_ptr, for the life of the application; retries and the
// connection observation hold it weakly). Thread-safe: all methods. Requests run on the revoker's own
// operation queue, connection reports arrive on the monitor's callback queue, retries are scheduled on
// the retry queue. No token is ever logged.
class DKTokenRevoker final : public DKTokenRevoking, public std::enable_shared_from_this<DKTokenRevoker> {
public:
    static constexpr std::chrono::seconds kRetryDelay{60};  // after a server error or no answer
    static constexpr int kMaxConcurrentRevocations = 4;

    struct Collaborators {
        std::shared_ptr<OVBackendProvider> backendProvider;
        // Holds the revocations while no interface is up; none: never held.
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        DispatchQueuePtr retryQueue;  // none: the main queue
        std::chrono::steady_clock::duration retryDelay = kRetryDelay;
    };

    // Registers with the connection monitor; the queue starts held when no interface is up now.
    static std::shared_ptr<DKTokenRevoker> create(Collaborators collaborators);
    ~DKTokenRevoker() override;

    // The drive's backend is taken now (with the drive's token as stored now), then the revocation is
    // queued. Call it while the drive and its token are still stored.
    void revokeTokenForDrive(const Drive& drive) override;
    // Queues a revocation of the drive's device tokens through that backend.
    void revokeTokenForDrive(const Drive& drive, std::shared_ptr<OVBackendService> backend);
    // The revocation as an operation, not yet queued: it starts the request and ends.
    std::function<void()> revokeTokenOperationForDrive(const Drive& drive, std::shared_ptr<OVBackendService> backend);

    // True while the revocations are held for want of a network interface.
    bool isSuspended() const;

private:
    explicit DKTokenRevoker(Collaborators collaborators);
    void connectionChanged(bool interfaceEnabled);
    // A revocation that did not succeed: given up when the service answered (status outside 500 to
    // 599), else queued again after the retry delay. status 0: no answer.
    static void finished(const std::weak_ptr<DKTokenRevoker>& weak, const Drive& drive,
                         const std::shared_ptr<OVBackendService>& backend, const BackendError& error, int status);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    OperationQueue m_operationQueue;
    // Set once in create(), before the revoker is shared.
    ConnectionObservationTokenPtr m_connectionObservationToken;
};
