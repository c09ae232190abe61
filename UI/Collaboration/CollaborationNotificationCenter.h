// The co-editing presentation of one owner: the co-editing dialog, message dialogs about a document, user
// notifications and the co-editing sessions, registered under the document's path (compared lower-cased)
// so that a second request brings the open one back instead. With windows (a display) the dialogs and
// session windows open without a modal loop and answer through their callbacks; without them the dialogs
// go to the headless presenter: each is logged and answered "open in the application", and sessions end
// as if cancelled where they would show their window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/Logger/Logger.h"
#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/OpenFileManager/CollaborationPresenting.h"
#include "Components/OpenFileManager/FileSystemInteractor.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Collaboration/CollaborationWindows.h"

class CollaborationSession;

// Owner: the Office file handler's owner (the application delegate). The tables are read and changed on
// `mainQueue` only; the show... operations hop there themselves.
class CollaborationNotificationCenter final : public CollaborationPresenting,
                                              public std::enable_shared_from_this<CollaborationNotificationCenter> {
public:
    using PostNotification = std::function<void(const std::string& title, const std::string& body)>;

    struct Collaborators {
        PostNotification postNotification;  // the user-notification centre
        std::shared_ptr<Logger> logger;     // may be null
        std::shared_ptr<FileSystemInteractor> fileSystemInteractor;
        std::shared_ptr<CollaborationIntegrationsProvider> integrationsProvider;
        std::shared_ptr<PartnerIntegrationInvoker> uiActionsRequester;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        DispatchQueuePtr mainQueue;  // default: the main queue
        DispatchQueuePtr workQueue;  // file-id look-ups; default: the global queue
        // The windows; none: headless.
        std::shared_ptr<CollaborationWindows> windows;
        // What the session window follows; each may be none (no upload known, "Try again" does nothing).
        std::shared_ptr<CollaborationUploadsProvider> uploadsProvider;
        std::shared_ptr<CollaborationSkippedFilesProvider> skippedFilesProvider;
        std::shared_ptr<SkippedFilesManager> skippedFilesManager;
        std::chrono::milliseconds pausedDisplayDuration = std::chrono::seconds(30);
    };

    static std::shared_ptr<CollaborationNotificationCenter> create(Collaborators collaborators);

    bool restoreDialog(const std::string& path) override;
    bool restoreSession(const std::string& path) override;
    void showCollaborationDialog(CollaborationDialogViewModel viewModel, Confirm confirm, Answer cancel) override;
    void showDialog(const std::string& path, const std::string& title, const std::string& body, const std::string& confirmTitle,
                    Answer confirm, const std::string& cancelTitle, std::optional<Answer> cancel) override;
    void showFileTooBigDialog(const std::string& localPath, const std::optional<OVFileLockOwner>& lockOwner,
                              const std::optional<std::string>& userId, const std::optional<std::string>& collaborationProviderName,
                              std::int64_t limit, bool fromContextMenu, std::function<void()> completion) override;
    void postNotification(const std::string& title, const std::string& body) override;
    void startSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication> defaultApplication) override;

    // A plain confirmation, never registered (the session window's close). Main queue. Without windows
    // it answers confirm at once.
    void showConfirmation(const std::string& title, const std::string& body, const std::string& confirmTitle,
                          const std::string& cancelTitle, std::function<void()> confirm, std::function<void()> cancel);
    std::size_t dialogCount() const { return m_dialogsInProgress.size(); }

    // The session table, used by the sessions (main queue).
    void registerSession(const std::string& localPath, std::shared_ptr<CollaborationSession> session);
    void removeSession(const std::string& localPath);
    std::size_t sessionCount() const { return m_sessions.size(); }

    const Collaborators& collaborators() const { return m_collaborators; }
    static std::string key(const std::string& path);

private:
    explicit CollaborationNotificationCenter(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}
    // The dialog window's close: its registration ends.
    std::function<void()> dialogClosedAction(const std::string& dialogKey);

    // Set once in create().
    const Collaborators m_collaborators;
    // Main queue: by lower-cased path, the path as given and what is registered.
    std::map<std::string, std::pair<std::string, std::shared_ptr<CollaborationWindowHandle>>> m_dialogsInProgress;
    std::map<std::string, std::pair<std::string, std::shared_ptr<CollaborationSession>>> m_sessions;
};

using OVCollaborationNotificationCenter = CollaborationNotificationCenter;
