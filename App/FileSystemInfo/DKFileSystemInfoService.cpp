/*
 * Acknowledges the daemons' "filesystem" calls at once and does the slower work on other queues. A
 * call enters through the service, which passes it to a dispatcher holding the three handlers. A
 * status report moves on to the status handler's serial queue, then to the status delegate, and
 * after a rejected authentication through a fetch of remote actions to a sign-in on the main
 * queue. Notifications and alerts are unpacked on the calling queue and shown on the queue given
 * to the factory. The handlers share no changing state: their members are set at construction.
 */
#include "App/FileSystemInfo/DKFileSystemInfoService.h"

#include "App/Notifications/UserNotificationCenter.h"
#include "Common/Logger/Logger.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// Used in both directions: in a reply this member holds the text "ok", in a status report it holds
// an integer.
constexpr const char* kStatusKey = "status";
constexpr const char* kStatusOk = "ok";
constexpr const char* kDriveNameKey = "drivename";
constexpr const char* kMessageTextKey = "msgText";
constexpr const char* kInformativeTextKey = "informText";
constexpr const char* kButtonTitleKey = "buttonTitle";

// Confirms receipt, not success: a notification that fails to decode gets this same reply. The
// inner pair makes an object, {"status": "ok"}, not an array.
nlohmann::json okReply()
{
    return nlohmann::json{{kStatusKey, kStatusOk}};
}

constexpr const char* kRemoteActionsErrorDomain = "com.orvane.filesystemstatus";

// An identifier as the report gives it: a text as it is, a number as its decimal text, else empty.
std::string idText(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    if (found == params.end() || found->is_null())
        return {};
    // The number 42 and the text "42" both give 42, so a report matches a remote wipe whichever
    // form the daemon used.
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// The text member, or an empty text when it is missing or not a text.
std::string textMember(const nlohmann::json& object, const char* key)
{
    // On a value that is not an object, find gives end(), so the result is empty rather than an
    // exception.
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::optional<nlohmann::json> DKFileSystemInfoService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                                      std::optional<Error>& error)
{
    // The dispatcher writes straight into the caller's error.
    return m_remoteCallsDispatcher->dispatchEventWithName(method, params, &error);
}

// ---- Status ------------------------------------------------------------------------------------------

DKFileSystemInfoServiceStatusHandler::DKFileSystemInfoServiceStatusHandler(std::shared_ptr<OrvaneDriveServerDelegate> statusDelegate,
                                                                           DKFileSystemReauthentication reauthentication,
                                                                           DispatchQueuePtr mainQueue)
    : m_statusDelegate(std::move(statusDelegate)),
      m_reauthentication(std::move(reauthentication)),
      m_mainQueue(mainQueue ? std::move(mainQueue) : DispatchQueue::main()),
      m_serialQueue(DispatchQueue::createSerial(kQueueLabel))
{
}

std::optional<nlohmann::json> DKFileSystemInfoServiceStatusHandler::handleEventWithName(const std::string& name,
                                                                                         const nlohmann::json& params,
                                                                                         std::optional<Error>*)
{
    // The block copies the name and params, since the references end with this call, and holds the
    // handler alive until the work is done. shared_from_this requires that a shared_ptr owns the
    // handler.
    m_serialQueue->async([self = shared_from_this(), name, params] { self->statusChanged(name, params); });
    return okReply();
}

void DKFileSystemInfoServiceStatusHandler::statusChanged(const std::string& name, const nlohmann::json& params)
{
    Logger::sharedLogger()->info("Receivied drive status change", params);
    // Both branches give an iterator of params, so the comparison with end() below stays valid for
    // a report that is not an object. A status of 4 passes; "4" and 4.0 are dropped after the log
    // line, and the delegate does not hear of them.
    auto status = params.is_object() ? params.find(kStatusKey) : params.end();
    if (status == params.end() || !status->is_number_integer())
        return;
    // The delegate gets the rejected authentication too, before the sign-in work starts. Its reply
    // and error are dropped because the daemon already has its answer.
    if (m_statusDelegate) {
        std::optional<Error> ignored;
        (void)m_statusDelegate->didReceiveCall(name, params, ignored);
    }
    // Compared in 64 bits so that a large value is not cut down to a match: 4294967300 would
    // become 4 in 32 bits.
    if (status->get<int64_t>() != kAuthenticationRejected)
        return;  // the other reports ask the remote actions for a check (the status delegate does)
    auto driveUUID = textMember(params, "driveUUID");
    if (driveUUID.empty() || !m_reauthentication.storedAccount || !m_reauthentication.start)
        return;
    // Used just to recognise a remote wipe aimed at this workgroup and user; a missing id becomes
    // an empty text.
    auto workgroupId = idText(params, "workgroupId");
    auto userId = idText(params, "userId");
    // Takes the same path as a failed fetch, so the error is logged and the sign-in still follows.
    if (!m_reauthentication.fetchRemoteActions) {
        remoteActionsFetched(driveUUID, workgroupId, userId, std::nullopt,
                             Error::make(kRemoteActionsErrorDomain, -1, "No remote actions to ask"));
        return;
    }
    // The fetch may outlast the handler, so its completion holds a weak reference and does nothing
    // once the handler is gone. The ids are captured by value for the same reason.
    std::weak_ptr<DKFileSystemInfoServiceStatusHandler> weakSelf = weak_from_this();
    m_reauthentication.fetchRemoteActions(
        driveUUID, [weakSelf, driveUUID, workgroupId, userId](std::optional<std::vector<DKRemoteActionDetails>> details,
                                                              std::optional<Error> error) {
            if (auto self = weakSelf.lock())
                self->remoteActionsFetched(driveUUID, workgroupId, userId, details, error);
        });
}

void DKFileSystemInfoServiceStatusHandler::remoteActionsFetched(const std::string& driveUUID, const std::string& workgroupId,
                                                                const std::string& userId,
                                                                const std::optional<std::vector<DKRemoteActionDetails>>& details,
                                                                const std::optional<Error>& error)
{
    // No details means that the fetch failed. An empty list is a successful answer without
    // actions: it skips this branch and reaches the sign-in at the end without an error in the
    // log.
    if (!details) {
        Logger::sharedLogger()->error("Error while fetching action",
                                      {{"driveID", driveUUID}, {"error", error ? error->message : std::string()}});
        reauthenticate(driveUUID);
        return;
    }
    // One matching wipe is enough to stop; actions of other kinds, or for another workgroup or
    // user, do not hold back the sign-in.
    for (const auto& action : *details)
        if (action.isRemoteWipeOf(workgroupId, userId)) {
            Logger::sharedLogger()->info("Remote wipe pending: the drive is not signed in again", {{"driveID", driveUUID}});
            return;
        }
    reauthenticate(driveUUID);
}

void DKFileSystemInfoServiceStatusHandler::reauthenticate(const std::string& driveUUID)
{
    // Looked up after the fetch, so a drive removed from the store in the meantime is not signed
    // in again. Callers reach this point only after statusChanged has checked that storedAccount
    // and start are set.
    auto account = m_reauthentication.storedAccount(driveUUID);
    if (!account || account->first.empty() || account->second.empty())
        return;  // a drive the application does not keep is not signed in again
    Logger::sharedLogger()->info("Signing in again after the authentication was rejected", {{"driveID", driveUUID}});
    // Captures copies of the start function and the account instead of the handler, so the block
    // still works if the handler is destroyed before the main queue runs it.
    m_mainQueue->async([start = m_reauthentication.start, driveUUID, account = *account] {
        start(driveUUID, account.first, account.second);
    });
}

// ---- Upload statistics -------------------------------------------------------------------------------

std::optional<nlohmann::json> DKFileSystemInfoServiceUploadInfoHandler::handleEventWithName(const std::string&,
                                                                                             const nlohmann::json& params,
                                                                                             std::optional<Error>*)
{
    // Only the presence of the member counts: a null "drivename" is acknowledged too. The refusal
    // sets no error.
    if (!params.is_object() || !params.contains(kDriveNameKey))
        return std::nullopt;
    return okReply();
}

// ---- Notifications and alerts ------------------------------------------------------------------------

DKFileSystemInfoServiceUserNotificationHandler::DKFileSystemInfoServiceUserNotificationHandler(
    std::shared_ptr<UserNotificationCenter> notificationCenter, DKFileSystemAlertPresenter alertPresenter, DispatchQueuePtr queue)
    : m_notificationCenter(std::move(notificationCenter)), m_alertPresenter(std::move(alertPresenter)), m_queue(std::move(queue))
{
}

// Must stay in step with handleEventWithName, which treats a name other than the notification's as
// an alert.
bool DKFileSystemInfoServiceUserNotificationHandler::canHandleEventWithName(const std::string& name)
{
    return name == kUserNotificationMethod || name == kAlertMethod;
}

std::optional<nlohmann::json> DKFileSystemInfoServiceUserNotificationHandler::handleEventWithName(const std::string& name,
                                                                                                   const nlohmann::json& params,
                                                                                                   std::optional<Error>*)
{
    if (name == kUserNotificationMethod)
        scheduleNotification(params);
    else
        showAlert(params);
    return okReply();
}

void DKFileSystemInfoServiceUserNotificationHandler::scheduleNotification(const nlohmann::json& params)
{
    auto found = params.is_object() ? params.find(kNotificationKey) : params.end();
    // A missing member is turned into the same kind of failure as a decoding error, so one branch
    // below logs and drops both.
    auto notification = found != params.end() ? UserNotification::decodeFrom(*found)
                                              : Expected<UserNotification>(makeUnexpected(Error::make(
                                                    UserNotification::kErrorDomain, 2, "No notification in the call")));
    if (!notification) {
        // The texts are not logged: only why they were refused.
        Logger::sharedLogger()->error("Cannot decode the user notification", {{"error", notification.error().description()}});
        return;
    }
    // The notification is moved into the block, which also shares ownership of the centre; with no
    // centre the notification is dropped without a log line.
    m_queue->async([center = m_notificationCenter, notification = std::move(*notification)] {
        if (center)
            center->scheduleNotification(notification);
    });
}

void DKFileSystemInfoServiceUserNotificationHandler::showAlert(const nlohmann::json& params)
{
    auto found = params.is_object() ? params.find(kAlertKey) : params.end();
    if (found == params.end() || !found->is_object())
        return;  // nothing to show
    // A missing, empty or non-text title falls back to the localised "OK".
    auto button = textMember(*found, kButtonTitleKey);
    if (button.empty())
        button = localizedString("Generic", "ok", "OK");
    // The texts are read now, while params is still valid; the block keeps its own copies.
    m_queue->async([presenter = m_alertPresenter, message = textMember(*found, kMessageTextKey),
                    information = textMember(*found, kInformativeTextKey), button = std::move(button)] {
        if (presenter)
            (void)presenter(message, information, {button});  // the button pressed is not used
    });
}

// ---- Factory -----------------------------------------------------------------------------------------

std::shared_ptr<DKFileSystemInfoService> DKFileSystemInfoServiceFactory::fileSystemInfoServiceWithServerCallbacksDispatcher(
    const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& callsDispatcher,
    std::shared_ptr<OrvaneDriveServerDelegate> statusDelegate, std::shared_ptr<UserNotificationCenter> notificationCenter,
    DKFileSystemAlertPresenter alertPresenter, DispatchQueuePtr queue, DKFileSystemReauthentication reauthentication)
{
    auto handlers = std::make_shared<DKNamedEventsSyncHandlersDispatcher>();
    auto service = std::make_shared<DKFileSystemInfoService>(handlers);
    // The queue is copied here because the notification handler below takes it by move. In the
    // reverse order the status handler would receive an empty queue and fall back to
    // DispatchQueue::main().
    handlers->registerHandler(
        std::make_shared<DKFileSystemInfoServiceStatusHandler>(std::move(statusDelegate), std::move(reauthentication), queue));
    handlers->registerHandler(std::make_shared<DKFileSystemInfoServiceUploadInfoHandler>());
    handlers->registerHandler(std::make_shared<DKFileSystemInfoServiceUserNotificationHandler>(
        std::move(notificationCenter), std::move(alertPresenter), std::move(queue)));
    // Comes after the registrations, so the first call already finds the handlers. Without a calls
    // dispatcher the service is still returned complete and can be called directly.
    if (callsDispatcher)
        callsDispatcher->setDelegate(service, DKFileSystemInfoService::kPrefix);
    return service;
}
