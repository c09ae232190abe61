/*
 * Keeps the extension in touch with the application: it holds the current client, sends requests
 * through it and hands replies and notifications to a delegate. The monitor drives it: connect()
 * asks for a refresh, the monitor delivers a client, and once the application is connected the
 * first data is requested in a fixed order. The shared state is m_client and m_delegate, read and
 * replaced under m_mutex, which is released before either object is called. Callbacks that need
 * the service hold it weakly, so a reply that comes after its destruction is dropped. While there
 * is no client, a request ends without calling back.
 */
#include "FinderExtension/Service/DKFinderSyncService.h"

#include "FinderExtension/Service/DKFinderActionCalls.h"

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/IPCNames/OVCloudConfigurationEvent.h"
#include "Common/IPCNames/OVGeneralEvent.h"
#include "Common/IPCNames/OVOfflineEvent.h"
#include "Common/IPCNames/OVUploadEvent.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// Reads one entry of a JSON object without throwing. A value that is no object, a missing key and
// an explicit null all give the fallback: {"status":null} with the fallback false reads as false.
// The type of a found value is not checked, so callers test it before get<T>.
nlohmann::json member(const nlohmann::json& params, const char* key, nlohmann::json fallback)
{
    if (!params.is_object())
        return fallback;
    auto found = params.find(key);
    return found != params.end() && !found->is_null() ? *found : fallback;
}

nlohmann::json pathList(const std::vector<std::string>& paths)
{
    // An explicit array keeps an empty selection at [] in the request; an untouched json value
    // would be sent as null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& path : paths)
        list.push_back(path);
    return list;
}

// For requests whose reply matters only to the log. The message is moved into the closure because
// the reply arrives after the calling method has returned.
OrvaneDriveClient::Success loggedSuccess(std::string message)
{
    return [message = std::move(message)](const nlohmann::json& reply) { DKLogDebug(message, (nlohmann::json{{"success", reply}})); };
}

OrvaneDriveClient::Failure loggedFailure(std::string message)
{
    return [message = std::move(message)](const Error& error) { DKLogDebug(message, (nlohmann::json{{"error", error.description()}})); };
}

}  // namespace

// Construction takes two steps because the monitor's delegate is the service itself, and a shared
// pointer to it exists only once the constructor has finished. An instance made any other way
// would get no monitor callbacks, and weak_from_this() would be empty unless a shared pointer
// owned it.
std::shared_ptr<DKFinderSyncService> DKFinderSyncService::create(DKDataConnectorIPCConfigurationFile configurationFile)
{
    std::shared_ptr<DKFinderSyncService> service(new DKFinderSyncService(std::move(configurationFile)));
    service->m_monitor.setDelegate(service);
    return service;
}

// The file is copied into the monitor, not moved, because the folder is taken from the same
// parameter. For /x/y/ports.json the folder is /x/y, where changeLogLevel later looks for its
// marker file.
DKFinderSyncService::DKFinderSyncService(DKDataConnectorIPCConfigurationFile configurationFile)
    : m_monitor(configurationFile), m_extensionFolder(configurationFile.path().parent_path())
{
}

DKFinderSyncService::~DKFinderSyncService()
{
    // The client is taken out under the lock and closed after it is released, so whatever close()
    // sets off can't block on m_mutex.
    std::shared_ptr<OrvaneDriveClient> client;
    {
        MutexLock lock(m_mutex);
        client = std::move(m_client);
    }
    if (client)
        client->close();
}

void DKFinderSyncService::setDelegate(std::weak_ptr<DKFinderSyncServiceDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

// Returns a strong pointer, so the delegate stays alive while the caller uses it even if its owner
// lets go meanwhile. Null when no delegate was set or it is already gone; callers check on every
// use.
std::shared_ptr<DKFinderSyncServiceDelegate> DKFinderSyncService::delegate() const
{
    MutexLock lock(m_mutex);
    return m_delegate.lock();
}

// Hands out a shared copy, so a request under way keeps its client object even when another thread
// swaps or drops m_client. Two calls in a row may return different clients: a method should fetch
// it once and work with that copy.
std::shared_ptr<OrvaneDriveClient> DKFinderSyncService::currentClient() const
{
    MutexLock lock(m_mutex);
    return m_client;
}

// Tells whether a client is held, not whether its connection is up.
bool DKFinderSyncService::hasClient() const { return currentClient() != nullptr; }

// Nothing is connected on return as far as the caller can tell: the client arrives through
// dataConnectorMonitorDidRefreshWithNewClient, and the first requests go out after
// dataConnectorMonitorDidConnectToApplication.
void DKFinderSyncService::connect()
{
    DKLogVerbose("Finder Sync Service - connecting", nullptr);
    m_monitor.refresh();
}

void DKFinderSyncService::refresh() { m_monitor.refresh(); }

void DKFinderSyncService::dataConnectorMonitorDidRefreshWithNewClient(DKDataConnectorMonitor&,
                                                                      std::shared_ptr<OrvaneDriveClient> client)
{
    DKLogVerbose("Finder Sync Service - changeing Orvane Drive Client instance to new one.", nullptr);
    // The delegate is set before the client becomes visible in m_client, so no caller can use a
    // client whose notifications would still go nowhere. `client` must not be null, and must not
    // be the one already held, since the previous client is closed below.
    client->setDelegate(weak_from_this());
    std::shared_ptr<OrvaneDriveClient> previous;
    {
        MutexLock lock(m_mutex);
        // The exchange makes the swap one step under the lock: other threads see the old client or
        // the new one, never none in between.
        previous = std::exchange(m_client, std::move(client));
    }
    if (previous) {
        // Detached first and closed second, so that nothing the old client reports while closing
        // is taken for news from the new one.
        previous->setDelegate({});
        previous->close();
    }
    DKLogVerbose("Old Orvane Drive Client should be dealocated at this moment.", nullptr);
}

void DKFinderSyncService::dataConnectorMonitorDidConnectToApplication(DKDataConnectorMonitor&)
{
    DKLogVerbose("dataConnectorMonitorDidConnectToApplication", nullptr);
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    // The work leaves the monitor's callback for a global queue. The block holds the service
    // weakly, so a block still waiting doesn't prolong its life and does nothing once it is gone.
    DispatchQueue::global()->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        DKLogDebug("Orvane Connect Client connected, loading drives", nullptr);
        // The order is deliberate for anyone adding a request: the client runs one call at a time,
        // so these go out as written, with the mounted drives last. Each method fetches the
        // current client itself, so a client swapped in halfway receives the remaining requests.
        self->requestCloudConfiguration();
        self->requestNetworkReachability();
        self->loadLanguagePack();
        self->loadLogLevel();
        self->loadMountedDrives();
        // The extension's analytics send through the bridge; it reaches whichever client is current when
        // an event is fired, and nothing once the service is gone.
        OVOrvaneDriveClientBridge::sharedInstance().setupCallBlock(
            [weak](const std::string& method, const std::optional<nlohmann::json>& params,
                   OVOrvaneDriveClientBridge::Success success,
                   OVOrvaneDriveClientBridge::Failure failure) -> std::shared_ptr<DispatchWorkItem> {
                // Looked up at each event, not captured, because the bridge is a shared instance
                // that can outlive both the service and this client. Null tells the caller that
                // nothing was queued, and neither callback runs.
                auto service = weak.lock();
                auto client = service ? service->currentClient() : nullptr;
                if (!client)
                    return nullptr;
                // The failure callback is wrapped because it may be empty, and calling an empty
                // std::function throws.
                return client->callMethod(method, params, std::move(success), [failure](const Error& error) {
                    if (failure)
                        failure(error);
                });
            });
    });
}

void DKFinderSyncService::dataConnectorMonitorDidLoseConnectionToApplication(DKDataConnectorMonitor&)
{
    DKLogDebug("Lost connection to Orvane Drive application - closing Orvane Drive Client.", nullptr);
    std::shared_ptr<OrvaneDriveClient> client;
    {
        MutexLock lock(m_mutex);
        // Moving out leaves m_client null, so from here on hasClient() is false and new requests
        // end early until the monitor delivers another client.
        client = std::move(m_client);
    }
    if (client) {
        // The same order as when clients are swapped: detach, then close, both outside the lock.
        client->setDelegate({});
        client->close();
    }
}

// The common path for requests whose failure is only logged. Without a client the request is
// dropped, not kept for later, and `onSuccess` doesn't run. `onSuccess` may be left empty; it runs
// after the reply is logged and gets the reply unchecked.
void DKFinderSyncService::send(const std::string& method, nlohmann::json params, std::string successMessage,
                               std::string failureMessage, std::function<void(const nlohmann::json&)> onSuccess)
{
    auto client = currentClient();
    if (!client)
        return;
    client->callMethod(
        method, std::move(params),
        [successMessage = std::move(successMessage), onSuccess = std::move(onSuccess)](const nlohmann::json& reply) {
            DKLogDebug(successMessage, (nlohmann::json{{"success", reply}}));
            if (onSuccess)
                onSuccess(reply);
        },
        [failureMessage = std::move(failureMessage)](const Error& error) {
            DKLogDebug(failureMessage, (nlohmann::json{{"error", error.description()}}));
        });
}

void DKFinderSyncService::loadMountedDrives()
{
    DKLogDebug("Loading mounted drives", nullptr);
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    send("drives_mounted", nlohmann::json::object(), "Success: Loaded mounted drives", "Error: Loading mounted drives",
         [weak](const nlohmann::json& reply) {
             // Service and delegate are looked up when the reply arrives, not when the request is
             // sent, so a delegate set in between gets the drives.
             if (auto self = weak.lock())
                 if (auto delegate = self->delegate())
                     delegate->finderSyncServiceDidReceiveMountedDrives(reply);
         });
}

void DKFinderSyncService::didUpdateObservedPaths()
{
    // The call carries no paths: it only tells the application that the observed set has changed.
    send("drives_observedPathsUpdated", nlohmann::json::object(), "Success: drives observed paths updated",
         "Error: drives observed paths updated error");
}

// The common path for the per-drive loads. Unlike send(), it also treats a reply that carries an
// "error" key as a failure, and it passes a good reply to the delegate method given as
// `operation`, so a new load needs only a method name, its texts and that pointer.
void DKFinderSyncService::load(const std::string& method, const std::string& driveId, const char* successMessage,
                               const char* failureMessage, const char* replyErrorMessage,
                               void (DKFinderSyncServiceDelegate::*operation)(const nlohmann::json&))
{
    auto client = currentClient();
    if (!client)
        return;
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    // The callbacks run after this method has returned, so they keep their own copies of the texts
    // rather than the caller's pointers.
    std::string successText = successMessage;
    std::string failureText = failureMessage;
    std::string replyErrorText = replyErrorMessage;
    client->callMethod(
        method, nlohmann::json{{"driveId", driveId}},
        [weak, operation, successText, replyErrorText](const nlohmann::json& reply) {
            DKLogVerbose(successText, (nlohmann::json{{"success", reply}}));
            // An object such as {"error":"x"} is logged and stops here, so the delegate keeps what
            // it had instead of reading the reply as an empty result.
            if (reply.is_object() && reply.contains("error")) {
                DKLogError(replyErrorText, reply);
                return;
            }
            // The member pointer is applied to the dereferenced delegate because shared_ptr has no
            // ->* operator.
            if (auto self = weak.lock())
                if (auto delegate = self->delegate())
                    ((*delegate).*operation)(reply);
        },
        [failureText](const Error& error) { DKLogError(failureText, (nlohmann::json{{"error", errorMessage(error)}})); });
}

void DKFinderSyncService::loadSubscribedPathsForDriveID(const std::string& driveId)
{
    load(std::string(OVOfflineEvent::loadSubscribedPaths), driveId, "Success: Loaded subscribed paths", "Error: Loading subscribed paths",
         "Error: Loading subscribed paths", &DKFinderSyncServiceDelegate::finderSyncServiceDidReceiveSubscribedPaths);
}

void DKFinderSyncService::loadConnectedFoldersForDriveID(const std::string& driveId)
{
    load(std::string(OVOfflineEvent::loadConnectedFolders), driveId, "Success: Loaded connected paths", "Error: Loading connected paths",
         "Error: Loading connected paths", &DKFinderSyncServiceDelegate::finderSyncServiceDidReceiveConnectedFolders);
}

void DKFinderSyncService::loadSyncPathStatusesForDriveID(const std::string& driveId)
{
    // The last text differs from the one before it, so the log shows whether the call failed or a
    // reply came back with an error.
    load(std::string(OVOfflineEvent::loadAllSyncedPaths), driveId, "Success: Loaded synced paths", "Error: Loading synced paths",
         "Error: Loading synced paths statuses", &DKFinderSyncServiceDelegate::finderSyncServiceDidReceiveSyncPathStatuses);
}

void DKFinderSyncService::loadVortiqSyncedFoldersForDriveID(const std::string& driveId)
{
    load("drives_load_vortiq_synced_folders", driveId, "Success: Loaded vortiq synced paths",
         "Error: Loading vortiq synced paths", "Error: Loading vortiq synced paths",
         &DKFinderSyncServiceDelegate::finderSyncServiceDidReceiveVortiqSyncedFolders);
}

void DKFinderSyncService::loadLanguagePack()
{
    auto client = currentClient();
    if (!client)
        return;
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    DKFinderActionCalls::loadLanguagePack(
        *client,
        [weak](const nlohmann::json& reply) {
            DKLogDebug("Success: Loaded language pack", (nlohmann::json{{"success", reply}}));
            // The pack sits under its own key in the reply. When it is missing or null the
            // delegate is not called and keeps the texts it has.
            auto pack = member(reply, "finderExtensionLanguagePack", nullptr);
            if (pack.is_null())
                return;
            if (auto self = weak.lock())
                if (auto delegate = self->delegate())
                    delegate->finderSyncServiceDidReceiveLanguagePack(pack);
        },
        loggedFailure("Error: Loading language pack"));
}

void DKFinderSyncService::requestNetworkReachability()
{
    auto client = currentClient();
    if (!client)
        return;
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    client->callMethod(
        "connection_status", nlohmann::json::object(),
        [weak](const nlohmann::json& reply) {
            DKLogDebug("[REQUEST] connection", (nlohmann::json{{"connection_status", reply.dump()}}));
            if (!reply.is_object())
                return;
            auto self = weak.lock();
            auto delegate = self ? self->delegate() : nullptr;
            if (!delegate)
                return;
            // Only the JSON value true counts as reachable; a missing status, 1 or the text "true"
            // reads as offline. The reply {} therefore reports false with an empty list of drives,
            // which differs from a reply that is no object: that one reports nothing.
            auto status = member(reply, "status", false);
            delegate->finderSyncServiceDidReceiveConnectionReachability(
                status.is_boolean() && status.get<bool>(), member(reply, "offlineDriveIds", nlohmann::json::array()));
        },
        [](const Error& error) { DKLogError("Error requesting network reachability", (nlohmann::json{{"error", error.description()}})); });
}

void DKFinderSyncService::requestCloudConfiguration()
{
    auto client = currentClient();
    if (!client)
        return;
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    client->callMethod(
        std::string(OVCloudConfigurationEvent::loadConfigurations), nlohmann::json::object(),
        [weak](const nlohmann::json& reply) {
            DKLogDebug("[REQUEST] cloud config", (nlohmann::json{{"cloud_configurations", reply.dump()}}));
            // The delegate receives the whole reply, so this check is what guarantees it an
            // object; the entries inside are not checked.
            if (!reply.is_object())
                return;
            if (auto self = weak.lock())
                if (auto delegate = self->delegate())
                    delegate->finderSyncServiceDidReceiveCloudConfiguration(reply);
        },
        [](const Error& error) { DKLogError("Error requesting cloud configuration", (nlohmann::json{{"error", error.description()}})); });
}

void DKFinderSyncService::loadLogLevel()
{
    auto client = currentClient();
    if (!client)
        return;
    std::weak_ptr<DKFinderSyncService> weak = weak_from_this();
    DKFinderActionCalls::loadLogLevel(
        *client,
        [weak](const nlohmann::json& reply) {
            DKLogVerbose("Success: Loaded log level", (nlohmann::json{{"success", reply}}));
            // A missing level, a text or a fraction such as 2.5 becomes 0, which changeLogLevel
            // accepts. A negative number is an integer and gets through: -1 turns into
            // 18446744073709551615, which changeLogLevel turns down.
            auto level = member(reply, "level", 0);
            if (auto self = weak.lock())
                self->changeLogLevel(level.is_number_unsigned() || level.is_number_integer() ? level.get<std::uint64_t>() : 0);
        },
        [](const Error& error) { DKLogError("Error: Loading log level", (nlohmann::json{{"error", error.description()}})); });
}

// Sets the level in both loggers, DKLogger and Logging; they have to change together, or the two
// would filter differently. Runs for the level loaded at connect and for each "loglevel_changed"
// notification.
void DKFinderSyncService::changeLogLevel(std::uint64_t level)
{
    std::error_code error;
    // A file or folder named log_all beside the configuration file overrides the requested level.
    // It is looked for at each change, so adding or removing it takes effect with the next one.
    // With the error_code form a failed lookup counts as not found instead of throwing out of a
    // callback.
    if (std::filesystem::exists(m_extensionFolder / "log_all", error)) {
        DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
        Logging::updateLevel(DKLoggerLevelVerbose);
        DKLogDebug("Log level changed", (nlohmann::json{{"level", "Verbose"}}));
        DKLogVerbose("Logging all levels because of magic file.", nullptr);
        return;
    }
    // The listed values are also what makes the casts to int harmless: 4294967296 would be cut
    // down to 0, but as a 64-bit value it matches no label and ends in the default branch, where
    // the level stays as it was.
    switch (level) {
    case 0:
    case DKLoggerLevelCritical:
    case DKLoggerLevelError:
    case DKLoggerLevelWarning:
    case DKLoggerLevelInfo:
    case DKLoggerLevelDebug:
    case DKLoggerLevelVerbose:
        DKLogger::setGlobalLogLevel(static_cast<int>(level));
        Logging::updateLevel(static_cast<int>(level));
        DKLogDebug("Log level changed", (nlohmann::json{{"level", DKLoggerLevelName(static_cast<int>(level))}}));
        return;
    default:
        DKLogError("Incorrect log level", (nlohmann::json{{"loglevel", level}}));
    }
}

// The reply is only logged, here and in the three methods below. The new state reaches the
// delegate through a notification such as subscribedPathsUpdated or through a later load, so
// callers shouldn't expect it on return.
void DKFinderSyncService::subscribePaths(const std::vector<std::string>& paths, const std::string& driveId)
{
    send(std::string(OVOfflineEvent::subscribePaths), {{"paths", pathList(paths)}, {"driveId", driveId}},
         "offline_subscribePaths successful", "offline_subscribePaths error");
}

void DKFinderSyncService::unsubscribePaths(const std::vector<std::string>& paths, const std::string& driveId)
{
    send(std::string(OVOfflineEvent::unsubscribePath), {{"paths", pathList(paths)}, {"driveId", driveId}},
         "offline_unsubscribePaths responseData", "offline_unsubscribePaths error");
}

void DKFinderSyncService::includePaths(const std::vector<std::string>& paths, const std::string& driveId)
{
    send(std::string(OVOfflineEvent::includePaths), {{"paths", pathList(paths)}, {"driveId", driveId}},
         "offline_includePaths successful", "offline_includePaths error");
}

void DKFinderSyncService::excludePaths(const std::vector<std::string>& paths, const std::string& driveId)
{
    send(std::string(OVOfflineEvent::excludePath), {{"paths", pathList(paths)}, {"driveId", driveId}},
         "offline_excludePaths responseData", "offline_excludePaths error");
}

void DKFinderSyncService::connectFolder(const std::string& path)
{
    // Only the local path is known at this point, so no drive is named; disconnectFolder sends
    // both ends and the drive.
    send(std::string(OVOfflineEvent::connectFolder), {{"path", path}}, "offline_connect folder responseData",
         "offline_connect folder error");
}

void DKFinderSyncService::disconnectFolder(const std::string& localPath, const std::string& cloudPath,
                                           const std::string& driveId)
{
    send(std::string(OVOfflineEvent::disconnectFolder), {{"localPath", localPath}, {"cloudPath", cloudPath}, {"driveId", driveId}},
         "offline_disconnect folder responseData", "offline_disconnect folder error");
}

void DKFinderSyncService::didClickCopyLinkActionForPath(const std::string& path, bool isFolder, const std::string& driveId)
{
    // The click methods share this pattern: the pointer in the condition keeps the client alive
    // for the call, a click without a client does nothing, and the outcome goes to the log alone.
    if (auto client = currentClient())
        DKFinderActionCalls::didClickCopyLinkActionForPath(*client, path, isFolder, driveId,
                                                           loggedSuccess("uiaction_copy_link_action responseData"),
                                                           loggedFailure("uiaction_copy_link_action error"));
}

void DKFinderSyncService::didClickCopyDirectLinkActionForPath(const std::string& path, bool isFolder,
                                                              const std::string& driveId)
{
    if (auto client = currentClient())
        DKFinderActionCalls::didClickCopyDirectLinkActionForPath(*client, path, isFolder, driveId,
                                                                 loggedSuccess("uiaction_copy_direct_link_action responseData"),
                                                                 loggedFailure("uiaction_copy_direct_link_action error"));
}

void DKFinderSyncService::didClickShareActionForPaths(const std::vector<std::string>& paths, bool isFolder,
                                                      const std::string& driveId)
{
    if (auto client = currentClient())
        DKFinderActionCalls::didClickShareActionForPaths(*client, paths, isFolder, driveId,
                                                         loggedSuccess("uiaction_share_action responseData"),
                                                         loggedFailure("uiaction_share_action error"));
}

void DKFinderSyncService::didClickViewInCloudActionForPath(const std::string& path, bool isFolder,
                                                           const std::string& driveId)
{
    if (auto client = currentClient())
        DKFinderActionCalls::didClickViewInCloudActionForPath(*client, path, isFolder, driveId,
                                                              loggedSuccess("uiaction_view_in_cloud_action responseData"),
                                                              loggedFailure("uiaction_view_in_cloud_action error"));
}

void DKFinderSyncService::didClickSearchInFolderActionForPath(const std::string& path, const std::string& driveId)
{
    if (auto client = currentClient())
        DKFinderActionCalls::didClickSearchActionForPath(*client, path, driveId,
                                                         loggedSuccess("uiaction_search_action responseData"),
                                                         loggedFailure("uiaction_search_action error"));
}

void DKFinderSyncService::didClickIntegrationAction(const nlohmann::json& action, const std::string& driveId)
{
    // The entry is passed on whole because DKFinderActionCalls picks the method from its
    // "collaboration" value. The log texts are the same for both methods.
    if (auto client = currentClient())
        DKFinderActionCalls::didClickIntegrationAction(*client, action, driveId,
                                                       loggedSuccess("uiaction_integration_action responseData"),
                                                       loggedFailure("uiaction_integration_action error"));
}

void DKFinderSyncService::openOfflineManagerForDriveID(const std::string& driveId)
{
    auto client = currentClient();
    if (!client)
        return;
    // A success needs no handling, hence the empty callback; the drive is captured by value so
    // that the failure can name it.
    client->callMethod("open_offline_manager", nlohmann::json{{"driveId", driveId}}, [](const nlohmann::json&) {},
                       [driveId](const Error& error) {
                           DKLogError("Cannot open Offline Manager",
                                      (nlohmann::json{{"error", errorMessage(error)}, {"driveId", driveId}}));
                       });
}

void DKFinderSyncService::loadIntegrationActionsForSelectedItems(const nlohmann::json& selectedItems,
                                                                 const std::string& driveId, Success success,
                                                                 Failure failure)
{
    DKLogDebug("Loading integration actions", nullptr);
    auto client = currentClient();
    // Neither callback runs in this case, so a caller that waits for an answer must check
    // hasClient() or set its own time limit.
    if (!client)
        return;
    DKFinderActionCalls::loadIntegrationActionsForSelectedItems(
        *client, selectedItems, driveId,
        [success = std::move(success)](const nlohmann::json& reply) {
            // Both callbacks are optional and run after the log entry, on the client's callbacks
            // queue and not on the caller's thread.
            DKLogDebug("Success: Loaded integration actions", (nlohmann::json{{"success", reply}}));
            if (success)
                success(reply);
        },
        [failure = std::move(failure)](const Error& error) {
            DKLogError("Error: Loading integration actions", (nlohmann::json{{"error", errorMessage(error)}}));
            if (failure)
                failure(error);
        });
}

void DKFinderSyncService::orvaneDriveClientDidReceiveNotification(
    OrvaneDriveClient&, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification)
{
    if (!notification)
        return;
    // A notification without a name goes on with an empty one, so it still shows up in the log.
    didReceiveNotification(notification->name().value_or(""), notification->params());
}

void DKFinderSyncService::didReceiveNotification(const std::string& name, const nlohmann::json& params)
{
    // The parameters of some notifications carry secrets ("preferences_changed" holds the proxy
    // password): sensitive names are logged alone, every other notification with its secrets masked.
    if (OVGeneralEvent::isInformationSensitiveFor(name))
        DKLogDebug("Finder Sync: didReceiveNotification", (nlohmann::json{{"name", name}}));
    else
        DKLogDebug("Finder Sync: didReceiveNotification",
                   (nlohmann::json{{"name", name},
                                   {"params", params.is_null() ? nlohmann::json::object()
                                                               : LogRedaction::redactParams(params)}}));
    // Taken once for the whole dispatch, so a notification that leads to two delegate calls
    // reaches the same object with both.
    auto target = delegate();
    // This and the next case come before the delegate check because they work without one: the
    // level belongs to the loggers, and loadMountedDrives looks for the delegate when its reply
    // arrives.
    if (name == "loglevel_changed") {
        auto level = member(params, "level", 0);
        changeLogLevel(level.is_number_unsigned() || level.is_number_integer() ? level.get<std::uint64_t>() : 0);
        return;
    }
    // The parameters are not used: the full list is loaded again, and the delegate hears of the
    // saved drive through that reply.
    if (name == "drives_drive_saved") {
        DKLogDebug("Drive saved detected! Reloading drives.", nullptr);
        loadMountedDrives();
        return;
    }
    if (!target)
        return;
    // The first match wins, so order counts among the prefix tests: a name that starts with both
    // skippedFilesRemoved and skippedFiles is handled as a removal only because that test comes
    // first. Most cases pass `params` on as received, unmasked and unchecked, so the delegate has
    // to test their shape. Names that match nothing are ignored.
    if (name == OVOfflineEvent::subscribedPathsUpdated)
        target->finderSyncServiceDidReceiveSubscribedPaths(params);
    else if (name == OVOfflineEvent::syncPathStatusesUpdated)
        target->finderSyncServiceDidReceiveSyncPathStatuses(params);
    else if (name == OVOfflineEvent::pathMoved)
        target->finderSyncServiceDidReceivePathMoved(params);
    else if (name == OVOfflineEvent::pathDeleted)
        target->finderSyncServiceDidReceivePathDeleted(params);
    else if (name == OVOfflineEvent::connectedFoldersChanged)
        target->finderSyncServiceDidReceiveConnectedFoldersChanges(params);
    else if (name.starts_with(OVUploadEvent::skippedFilesRemoved))
        target->finderSyncServiceDidRemoveSkippedFiles(params);
    else if (name.starts_with(OVUploadEvent::skippedFiles))
        target->finderSyncServiceDidReceiveSkippedFiles(params);
    else if (name.starts_with(OVUploadEvent::status)) {
        // One status notification can carry both lists. Started uploads are reported before
        // finished ones, so an item in both ends up finished; a missing list is passed as [], and
        // both methods are called every time.
        target->finderSyncServiceDidStartUpload(member(params, "created", nlohmann::json::array()));
        target->finderSyncServiceDidFinishUpload(member(params, "finished", nlohmann::json::array()));
    } else if (name.starts_with("language_changed")) {
        // A change without a pack leaves the delegate's current texts in place, as in
        // loadLanguagePack.
        auto pack = member(params, "finderExtensionLanguagePack", nullptr);
        if (!pack.is_null())
            target->finderSyncServiceDidReceiveLanguagePack(pack);
    } else if (name == "drives_cloud_configuration_update")
        target->finderSyncServiceDidReceiveCloudConfiguration(params);
    else if (name == "drives_vortiq_synced_folders_update")
        target->finderSyncServiceDidUpdateVortiqSyncedFolders(params);
    else if (name == "connection_status_change") {
        // Read in the same way as the reply in requestNetworkReachability, so the delegate gets
        // equal values from both; a change to one belongs in the other too.
        auto status = member(params, "status", false);
        target->finderSyncServiceDidReceiveConnectionReachability(status.is_boolean() && status.get<bool>(),
                                                                  member(params, "offlineDriveIds", nlohmann::json::array()));
    }
}
