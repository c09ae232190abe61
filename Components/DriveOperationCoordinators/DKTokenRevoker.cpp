// Token revocation for removed drives.
#include "Components/DriveOperationCoordinators/DKTokenRevoker.h"

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

namespace {

// The answer's status, or 0 when the request got none (no connection, time-out).
int statusOf(const BackendError& error, const ResponsePtr& response)
{
    // A response without a positive status code does not count as an answer, so the error is asked
    // next.
    if (response && response->statusCode > 0)
        return response->statusCode;
    // An undefined code is passed over, so the result is 0 and finished() retries instead of
    // giving up.
    if (error.responseError() && error.responseError()->statusCode != HttpStatusCode::undefined)
        return static_cast<int>(error.responseError()->statusCode);
    return 0;
}

}  // namespace

DKTokenRevoker::DKTokenRevoker(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)), m_operationQueue("com.orvane.drives.token-revoker", kMaxConcurrentRevocations)
{
}

DKTokenRevoker::~DKTokenRevoker() = default;

std::shared_ptr<DKTokenRevoker> DKTokenRevoker::create(Collaborators collaborators)
{
    if (!collaborators.retryQueue)
        collaborators.retryQueue = DispatchQueue::main();
    // The constructor is private, which rules out make_shared. The shared_ptr has to exist before
    // the observer is registered, because the observer needs a weak reference to it.
    std::shared_ptr<DKTokenRevoker> revoker(new DKTokenRevoker(std::move(collaborators)));
    if (const auto& monitor = revoker->m_collaborators.connectionMonitor) {
        std::weak_ptr<DKTokenRevoker> weak = revoker;
        // The revoker owns the observation token, so a strong capture here could keep the revoker
        // alive through its own observer.
        revoker->m_connectionObservationToken = monitor->observeInternetConnection([weak](const ConnectionStatus& status) {
            if (auto self = weak.lock())
                self->connectionChanged(status.isInterfaceEnabled());
        });
        // Applies the present state at once, so a start without an interface suspends the queue
        // before create() returns.
        revoker->connectionChanged(monitor->isInterfaceEnabled());
    }
    return revoker;
}

void DKTokenRevoker::connectionChanged(bool interfaceEnabled)
{
    // A request already started is not affected; waiting ones start when an interface comes up.
    if (!interfaceEnabled && !m_operationQueue.isSuspended())
        m_operationQueue.setSuspended(true);
    else if (interfaceEnabled && m_operationQueue.isSuspended())
        m_operationQueue.setSuspended(false);
}

bool DKTokenRevoker::isSuspended() const
{
    return m_operationQueue.isSuspended();
}

void DKTokenRevoker::revokeTokenForDrive(const Drive& drive)
{
    // The backend is fetched here and not inside the queued operation, because the operation may
    // run after the drive's record and token have left the store.
    auto backend = m_collaborators.backendProvider ? m_collaborators.backendProvider->backendForDrive(drive) : nullptr;
    if (!backend) {
        Logger::sharedLogger()->error("Unable to revoke token - skipping",
                                      {{"drive", drive.driveName}, {"error", "no backend for the drive"}});
        return;
    }
    revokeTokenForDrive(drive, std::move(backend));
}

void DKTokenRevoker::revokeTokenForDrive(const Drive& drive, std::shared_ptr<OVBackendService> backend)
{
    // While the queue is suspended the operation just waits in it; retries pass through here too
    // and are held the same way.
    m_operationQueue.addOperation(revokeTokenOperationForDrive(drive, std::move(backend)));
}

std::function<void()> DKTokenRevoker::revokeTokenOperationForDrive(const Drive& drive, std::shared_ptr<OVBackendService> backend)
{
    std::weak_ptr<DKTokenRevoker> weak = weak_from_this();
    // The drive is copied and the backend held strongly, so the operation needs nothing from the
    // drive store. The revoker is held weakly, so a pending request does not prolong its life.
    return [weak, drive, backend] {
        // A drive without a user id sends an empty string; the device id goes along in either
        // case.
        std::string userId = drive.userId ? std::to_string(*drive.userId) : "";
        auto request = std::make_shared<RevokeTokenRequest>(userId, drive.deviceID);
        // The body is not needed (the service may answer none); the backend hands over 4xx answers as
        // successes, so the status decides.
        backend->metadata(
            request,
            [weak, drive, backend](Bytes, ResponsePtr response) {
                // A missing response becomes 0, which finished() treats as no answer and retries.
                int status = response ? response->statusCode : 0;
                if (status >= 200 && status <= 299) {
                    Logger::sharedLogger()->debug("Token revoked succesfully", {{"drive", drive.driveName}});
                    return;
                }
                // The error built here supplies the text for the log; the status passed beside it
                // decides between giving up and retrying.
                finished(weak, drive, backend, BackendError::response(ResponseError::unacceptableStatusCode(
                                                   httpStatusCodeOrUndefined(status))), status);
            },
            [weak, drive, backend](BackendError error, ResponsePtr response) {
                // A transport failure counts as no answer, also after the status line arrived.
                int status = error.kind() == BackendError::Kind::sessionError ? 0 : statusOf(error, response);
                finished(weak, drive, backend, error, status);
            });
    };
}

void DKTokenRevoker::finished(const std::weak_ptr<DKTokenRevoker>& weak, const Drive& drive,
                              const std::shared_ptr<OVBackendService>& backend, const BackendError& error, int status)
{
    nlohmann::json params{{"drive", drive.driveName}, {"error", error.description()}};
    // For example, 401 or 404 ends the revocation here, while 503 and 0 go on to the retry below.
    if (status != 0 && (status < 500 || status > 599)) {
        // The service refused (for instance a token that is no longer valid): nothing to retry.
        Logger::sharedLogger()->error("Unable to revoke token - skipping", params);
        return;
    }
    Logger::sharedLogger()->warning("Unable to revoke token - retrying", params);
    auto self = weak.lock();
    // finished() is static and gets a weak reference because an answer can arrive after the
    // revoker is gone; the revocation then ends without a retry.
    if (!self)
        return;
    // The retry uses the overload that takes a backend, since looking the drive up again could
    // fail once it has been removed. The weak reference is locked again when the delay is over, as
    // the revoker may have gone in the meantime. The cycle repeats until the service accepts,
    // refuses, or the revoker is destroyed.
    self->m_collaborators.retryQueue->after(self->m_collaborators.retryDelay, [weak, drive, backend] {
        if (auto revoker = weak.lock())
            revoker->revokeTokenForDrive(drive, backend);
    });
}
