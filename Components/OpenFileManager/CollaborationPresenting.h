// What the open-file pipeline asks of the co-editing presentation (the collaboration notification centre):
// bring back a document's open dialog or session, show the co-editing and message dialogs, post a user
// notification and start a co-editing session. The pipeline never touches a window itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/OpenFileManager/DesktopApplication.h"
#include "Components/OpenFileManager/OpenFileCollaborationItem.h"
#include "Components/Locking/FileLockOwnerBridge.h"

// What the co-editing dialog shows.
struct CollaborationDialogViewModel {
    std::string localPath;
    std::vector<IntegrationWrapperForCollaboration> integrations;
    std::optional<partnerkit::Integration> integration;  // the proposed one; the user's selection after the answer
    std::optional<std::string> userId;
    std::optional<OVFileLockOwner> lockOwner;
    std::string checkboxPrompt;  // the default application's display name
};

// Main queue: restoreDialog, restoreSession and startSession. The show... operations may be called on any
// queue; their answers run on the main queue.
class CollaborationPresenting {
public:
    // The remember flag (the dialog's check box), when the dialog has one.
    using Outcome = std::optional<bool>;
    using Confirm = std::function<void(std::optional<partnerkit::Integration> selected, Outcome outcome)>;
    using Answer = std::function<void(Outcome outcome)>;

    virtual ~CollaborationPresenting() = default;

    // Bring back the registered dialog or session window of the path (compared lower-cased); true when
    // there was one.
    virtual bool restoreDialog(const std::string& path) = 0;
    virtual bool restoreSession(const std::string& path) = 0;

    virtual void showCollaborationDialog(CollaborationDialogViewModel viewModel, Confirm confirm, Answer cancel) = 0;
    // A message dialog about a document with one button (confirm) and an optional cancel.
    virtual void showDialog(const std::string& path, const std::string& title, const std::string& body, const std::string& confirmTitle,
                            Answer confirm, const std::string& cancelTitle, std::optional<Answer> cancel) = 0;
    // limit in bytes.
    virtual void showFileTooBigDialog(const std::string& localPath, const std::optional<OVFileLockOwner>& lockOwner,
                                      const std::optional<std::string>& userId, const std::optional<std::string>& collaborationProviderName,
                                      std::int64_t limit, bool fromContextMenu, std::function<void()> completion) = 0;
    // Posts a user notification (title, body, no user information).
    virtual void postNotification(const std::string& title, const std::string& body) = 0;
    // Builds a co-editing session for the item and starts it; defaultApplication opens the document
    // locally when the session is cancelled.
    virtual void startSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication> defaultApplication) = 0;
};
