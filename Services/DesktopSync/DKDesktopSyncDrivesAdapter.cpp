/*
 * Passes drive requests on to the sync-engine manager and filters what comes back. Each request
 * wraps its caller's two callbacks in once(), then hands the wrapped pair to the manager, whose
 * callAction() can report a stopped engine first and a second outcome when the queued request
 * runs. Statistics requests take a different path: the engine's state is checked first, and a
 * stopped engine ends the request here.
 */
#include "Services/DesktopSync/DKDesktopSyncDrivesAdapter.h"

#include <atomic>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"

namespace {

// The manager's two callbacks, answering the caller once.
std::pair<DKDesktopSyncManager::Success, DKDesktopSyncManager::Failure> once(DKDesktopSyncManaging::Success success,
                                                                            DKDesktopSyncManaging::Failure failure)
{
    // Both callbacks, and each copy the manager makes of them, share this one flag through the
    // shared_ptr. The atomic exchange picks a single winner even if two outcomes arrive on
    // different threads.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    DKDesktopSyncManager::Success onSuccess = [answered, success](const std::optional<nlohmann::json>& result) {
        // The exchange comes before the test for an empty callback, so an outcome nobody listens
        // to still uses up the answer. A reply without a result reaches the caller as a JSON null.
        if (!answered->exchange(true) && success)
            success(result.value_or(nlohmann::json()));
    };
    DKDesktopSyncManager::Failure onFailure = [answered, failure](const std::optional<Error>& error,
                                                                   const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
        // The manager passes no error when the request went through but gave no response, so one
        // is made here with code -1.
        if (!answered->exchange(true) && failure)
            failure(error.value_or(Error::make(DKIPCTransportError::kDomain, -1, DKDesktopSyncDrivesAdapter::kNoReplyMessage)));
    };
    return {std::move(onSuccess), std::move(onFailure)};
}

}  // namespace

void DKDesktopSyncDrivesAdapter::updateDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation,
                                             Success success, Failure failure)
{
    // The manager may need two requests for this call, a listing and then an add or update. The
    // one pair covers both.
    auto [onSuccess, onFailure] = once(std::move(success), std::move(failure));
    m_manager->updateDrive(drive, token, unsyncedContentLocation, onSuccess, onFailure);
}

void DKDesktopSyncDrivesAdapter::removeDrive(const Drive& drive, Success success, Failure failure)
{
    auto [onSuccess, onFailure] = once(std::move(success), std::move(failure));
    m_manager->removeDrive(drive, onSuccess, onFailure);
}

void DKDesktopSyncDrivesAdapter::mountDrive(const Drive& drive, Success success, Failure failure)
{
    auto [onSuccess, onFailure] = once(std::move(success), std::move(failure));
    m_manager->mountDrive(drive, onSuccess, onFailure);
}

void DKDesktopSyncDrivesAdapter::unmountDrive(const Drive& drive, Success success, Failure failure)
{
    auto [onSuccess, onFailure] = once(std::move(success), std::move(failure));
    m_manager->unmountDrive(drive, onSuccess, onFailure);
}

void DKDesktopSyncDrivesAdapter::triggerSync(const std::string& driveId, Success success, Failure failure)
{
    auto [onSuccess, onFailure] = once(std::move(success), std::move(failure));
    m_manager->triggerSync(driveId, onSuccess, onFailure);
}

bool DKDesktopSyncDrivesAdapter::isEngineRunning() const
{
    // True only means that the process is up. Its ping may still be unanswered, and then requests
    // wait in the manager's queue.
    return m_manager->lifecycleManager()->isUpAndRunning();
}

void DKDesktopSyncDrivesAdapter::fetchStatsForDrive(const Drive& drive, std::function<void(const nlohmann::json&)> success,
                                                    std::function<void(const Error&)> failure)
{
    // A statistics poll is not kept for an engine that is down (it would pile up while none runs).
    if (!isEngineRunning()) {
        // The error goes through the callbacks queue, so the caller is not called back from inside
        // its own call.
        if (failure)
            m_manager->callbacksQueue()->async([failure] {
                failure(Error::make(DKIPCTransportError::kDomain, DKDesktopSyncManager::kNotRunningCode,
                                    DKDesktopSyncManager::kNotRunningMessage));
            });
        return;
    }
    // The engine can still end after the check above, and callAction() may then report more than
    // once, so this pair is wrapped too.
    auto [onSuccess, onFailure] = once(std::move(success), std::move(failure));
    m_manager->fetchStatsForDrive(drive, onSuccess, onFailure);
}
