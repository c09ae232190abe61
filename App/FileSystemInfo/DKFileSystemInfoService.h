// The application's service for the calls whose names begin with "filesystem": what the file-system
// daemons (which have no user interface) ask of the application. A drive's status change goes to the
// drive connector's status delegate (and a rejected authentication to a re-authentication); a user notification is decoded and posted through the shared
// notification centre; an alert is shown through the alert presenter; upload statistics are only
// acknowledged. Notifications and alerts run on the given (main) queue: the daemon's reply never waits
// for them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "App/Notifications/UserNotification.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/RemoteActionService/DKRemoteActionDetails.h"

class UserNotificationCenter;

// Shows a modal alert with the message, the informative text and the buttons; returns the button pressed
// (1000 for the first). Called on the alerts' queue.
using DKFileSystemAlertPresenter =
    std::function<int(const std::string& messageText, const std::string& informativeText, const std::vector<std::string>& buttons)>;

// Owner: the application (through the calls dispatcher, for kPrefix). Queue: the IPC server's callbacks
// queue, one call at a time; the handlers are fixed at construction.
class DKFileSystemInfoService final : public OrvaneDriveServerDelegate {
public:
    static constexpr const char* kPrefix = "filesystem";

    explicit DKFileSystemInfoService(std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> remoteCallsDispatcher)
        : m_remoteCallsDispatcher(std::move(remoteCallsDispatcher))
    {
    }

    // The first handler's reply; none, and the dispatcher's error, when no handler takes the name.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

    const std::shared_ptr<DKNamedEventsSyncHandlersDispatcher>& remoteCallsDispatcher() const { return m_remoteCallsDispatcher; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> m_remoteCallsDispatcher;
};

// What a drive whose authentication the service rejected (status 4) needs: its stored account, its pending
// remote actions asked afresh, and the re-authentication. Without `storedAccount` or `start`: no
// re-authentication.
struct DKFileSystemReauthentication {
    using ActionsCompletion =
        std::function<void(std::optional<std::vector<DKRemoteActionDetails>> details, std::optional<Error> error)>;

    // The stored drive's user name and domain for the drive UUID; none for a drive that is not stored.
    std::function<std::optional<std::pair<std::string, std::string>>(const std::string& driveUUID)> storedAccount;
    // Asks the remote actions for the drive's current actions. The completion runs at most once, on any
    // queue; never for a drive they do not know or cannot reach (then nothing follows). Empty: the
    // sign-in follows as after a failed fetch.
    std::function<void(const std::string& driveUUID, ActionsCompletion completion)> fetchRemoteActions;
    // Starts the re-authentication login session; called on the main queue.
    std::function<void(const std::string& driveUUID, const std::string& username, const std::string& domain)> start;
};

// "filesystem_status": answers {"status": "ok"} at once; the work follows in arrival order on the
// handler's own serial queue "com.orvane.filesystemstatus.queue", so a slow drive connector never delays
// the daemon: the log line, the status delegate (the drive connector's), and for status 4 (authentication
// rejected) one fetch of the drive's remote actions, whose completion decides: a pending remote wipe of
// the report's workgroup and user means nothing more; anything else, a failed fetch included, a
// re-authentication of the stored drive on the main queue. The user name and domain are the stored
// drive's, never the call's: a daemon names only the drive.
class DKFileSystemInfoServiceStatusHandler final : public DKNamedEventsSyncHandlersProtocol,
                                                   public std::enable_shared_from_this<DKFileSystemInfoServiceStatusHandler> {
public:
    static constexpr const char* kStatusMethod = "filesystem_status";
    static constexpr const char* kQueueLabel = "com.orvane.filesystemstatus.queue";
    static constexpr int kAuthenticationRejected = 4;

    DKFileSystemInfoServiceStatusHandler(std::shared_ptr<OrvaneDriveServerDelegate> statusDelegate,
                                         DKFileSystemReauthentication reauthentication, DispatchQueuePtr mainQueue);
    bool canHandleEventWithName(const std::string& name) override { return name == kStatusMethod; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;
    // Waits until every status change received so far has been worked off (tests, shutdown).
    void waitForStatusChanges() { m_serialQueue->sync([] {}); }

private:
    void statusChanged(const std::string& name, const nlohmann::json& params);
    // The completion of the remote-action fetch after status 4 (any queue).
    void remoteActionsFetched(const std::string& driveUUID, const std::string& workgroupId, const std::string& userId,
                              const std::optional<std::vector<DKRemoteActionDetails>>& details, const std::optional<Error>& error);
    void reauthenticate(const std::string& driveUUID);

    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServerDelegate> m_statusDelegate;
    const DKFileSystemReauthentication m_reauthentication;
    const DispatchQueuePtr m_mainQueue;
    const DispatchQueuePtr m_serialQueue;
};

// "filesystem_upload_stats": {"status": "ok"} when "drivename" is present, else an empty reply. The
// statistics are not kept.
class DKFileSystemInfoServiceUploadInfoHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kUploadStatsMethod = "filesystem_upload_stats";

    bool canHandleEventWithName(const std::string& name) override { return name == kUploadStatsMethod; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;
};

// "filesystem_user_notification" {"notification": the JSON form} and "filesystem_alert" {"DKAlert":
// {"msgText", "informText", "buttonTitle"}}: both answer {"status": "ok"} at once. The notification is
// decoded here and scheduled on the queue (one that does not decode is logged and dropped); the alert is
// run on the queue with its one button (none is shown without "DKAlert"). Holds the centre strongly.
class DKFileSystemInfoServiceUserNotificationHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kUserNotificationMethod = "filesystem_user_notification";
    static constexpr const char* kAlertMethod = "filesystem_alert";
    static constexpr const char* kNotificationKey = "notification";
    static constexpr const char* kAlertKey = "DKAlert";

    DKFileSystemInfoServiceUserNotificationHandler(std::shared_ptr<UserNotificationCenter> notificationCenter,
                                                   DKFileSystemAlertPresenter alertPresenter, DispatchQueuePtr queue);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    void scheduleNotification(const nlohmann::json& params);
    void showAlert(const nlohmann::json& params);

    // Set once in the constructor.
    const std::shared_ptr<UserNotificationCenter> m_notificationCenter;
    const DKFileSystemAlertPresenter m_alertPresenter;
    const DispatchQueuePtr m_queue;
};

// Stateless.
class DKFileSystemInfoServiceFactory {
public:
    // Builds the service with its three handlers (status, upload statistics, notifications and alerts) and
    // registers it on the calls dispatcher for kPrefix.
    // registers it on the calls dispatcher for kPrefix. queue: the main queue (alerts, notifications and
    // re-authentications run there).
    static std::shared_ptr<DKFileSystemInfoService> fileSystemInfoServiceWithServerCallbacksDispatcher(
        const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& callsDispatcher,
        std::shared_ptr<OrvaneDriveServerDelegate> statusDelegate, std::shared_ptr<UserNotificationCenter> notificationCenter,
        DKFileSystemAlertPresenter alertPresenter, DispatchQueuePtr queue, DKFileSystemReauthentication reauthentication = {});
};
