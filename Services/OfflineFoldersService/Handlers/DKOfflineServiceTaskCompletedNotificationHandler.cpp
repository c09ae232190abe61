// Confirmation of a finished network-diagnostics remote action.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceTaskCompletedNotificationHandler.h"

#include <condition_variable>
#include <mutex>

#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Platform/Dispatch/Mutex.h"

// Turns an asynchronous backend request into a blocking answer for the engine. handleEventWithName
// logs the call and hands the params to handle, which checks the ids, finds the loaded drive and
// then its backend, and sends the confirmation. The request's callbacks store their result in a
// shared outcome, and handle sleeps until it is there. Each step needs the one before it, and the
// first that fails ends the call with its own error, before anything is sent.
DKOfflineServiceTaskCompletedNotificationHandler::DKOfflineServiceTaskCompletedNotificationHandler(
    std::weak_ptr<DKOfflineService> service, std::shared_ptr<DKDrivesService> drivesService,
    std::shared_ptr<OVBackendProvider> backendProvider)
    : DKOfflineServiceNotificationHandler(std::move(service))
    , m_drivesService(std::move(drivesService))
    , m_backendProvider(std::move(backendProvider))
{
}

// Calls handle directly and never locks the service pointer, which is why a service that is gone
// does not stop the confirmation. Either callback may be empty; at most one is called.
void DKOfflineServiceTaskCompletedNotificationHandler::handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                                           Success success, Failure failure)
{
    logHandling(name, params);
    auto result = handle(params);
    if (result && success)
        success({{"result", "ok"}});
    else if (!result && failure)
        failure(result.error());
}

Status DKOfflineServiceTaskCompletedNotificationHandler::handle(const nlohmann::json& params) const
{
    // Gives none for a missing member and for one of another type, so an id sent as the number 5
    // counts as missing. An empty text passes.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto found = params.find(key);
        if (found == params.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    auto driveId = text("drive_id");
    auto deviceId = text("device_id");
    auto actionId = text("remote_action_id");
    if (!driveId || !deviceId || !actionId)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Sync servcice API incorrect response"));
    // A missing drives service ends in the same error as an unknown drive.
    auto drive = m_drivesService ? m_drivesService->loadedDrive(*driveId) : nullptr;
    if (!drive)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Drive not found", {{"driveID", *driveId}}));
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(*drive) : nullptr;
    if (!backend)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Backend not found", {{"driveID", *driveId}}));
    // A boolean counts as it is and a number counts as true unless it is 0. A missing member or a
    // text, even "true", is confirmed as a failure.
    auto success = params.find("success");
    bool succeeded = success != params.end() && (success->is_boolean() ? success->get<bool>()
                                                                        : success->is_number() && success->get<double>() != 0);
    auto request = std::make_shared<ConfirmNetworkDiagnosticsAction>(
        *deviceId, *actionId, succeeded ? RemoteActionStatus::success : RemoteActionStatus::failure);
    struct Outcome {
        Mutex mutex;
        std::condition_variable_any done;
        bool finished GUARDED_BY(mutex) = false;
        Status result GUARDED_BY(mutex);
    };
    // Shared with the callbacks: the waiting caller may return while finish is still releasing the
    // mutex, so the outcome must not live on this stack.
    auto outcome = std::make_shared<Outcome>();
    auto finish = [outcome](Status result) {
        MutexLock lock(outcome->mutex);
        outcome->result = std::move(result);
        outcome->finished = true;
        outcome->done.notify_all();
    };
    auto endpoint = request->endpoint();
    backend->metadata(
        request,
        [finish, endpoint](Bytes, ResponsePtr response) {
            // Being answered is not enough for HTTP: 204 confirms, 404 is an error. A null or
            // non-HTTP response skips this check and counts as confirmed.
            if (response && response->isHTTP && (response->statusCode < 200 || response->statusCode > 299)) {
                finish(makeUnexpected(Error::make(kConfirmationErrorDomain, -1, "Incorrect status code while calling API",
                                                  {{"endpoint", endpoint}, {"statusCode", response->statusCode}})));
                return;
            }
            finish({});
        },
        [finish](BackendError error, ResponsePtr) { finish(makeUnexpected(error.toError())); });
    // Locked only after the request is started, so a callback that runs at once on this thread can
    // still take the mutex. The flag then ends the wait immediately. Nothing but finish ends it,
    // so the backend must call one of the two callbacks.
    MutexLock lock(outcome->mutex);
    outcome->done.wait(lock, [&]() REQUIRES(outcome->mutex) { return outcome->finished; });
    return outcome->result;
}
