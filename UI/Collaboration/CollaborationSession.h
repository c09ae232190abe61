// One document brought into a partner integration's editor. When the cloud knows the document, no upload
// of it runs and the drive is connected, the session asks the cloud to invoke the integration and opens
// the address that comes back; otherwise it shows its progress window, which follows the document's
// upload and the connection and offers "Continue" once the document is ready in the cloud. Without
// windows (no display) the session then ends as if the user cancelled it (a double-clicked document opens
// in its office program).
#pragma once

#include <memory>
#include <optional>

#include "Components/Collaboration/CollaborationSessionFlowDelegate.h"
#include "Components/Collaboration/CollaborationSessionViewModel.h"
#include "Components/OpenFileManager/OpenFileCollaborationItem.h"

class CollaborationNotificationCenter;
class CollaborationSessionWindowHandle;

// Owner: the caller until start() returns, then the centre's session table while registered. Main queue:
// all methods; the file id is looked up on the centre's work queue.
class CollaborationSession final : public CollaborationSessionFlowDelegate, public std::enable_shared_from_this<CollaborationSession> {
public:
    CollaborationSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication> defaultApplication,
                         std::weak_ptr<CollaborationNotificationCenter> notificationCenter);
    ~CollaborationSession() override;

    void start();
    void launch(const std::string& fileId) override;
    // "Cancel co-editing": a failed session only closes; otherwise a double-clicked document opens locally first.
    void cancel() override;
    // A new view model over the window's content (the uploads read again).
    void restart() override;

    // The window's close box: a failed session closes; otherwise the user confirms first (false keeps it).
    bool windowShouldClose();
    // The window closes: the registration ends, which releases the session.
    void windowWillClose();
    // Brings the window back (the centre's restore).
    void restoreWindow();

    const std::optional<std::string>& fileId() const { return m_fileId; }
    // The window's view model; none while no window was shown.
    const std::shared_ptr<CollaborationSessionViewModel>& viewModel() const { return m_viewModel; }

private:
    void decide(const std::optional<CollaborationUpload>& upload);
    void showWindow();
    void closeWindow();
    void openLocally();
    std::shared_ptr<CollaborationSessionViewModel> makeViewModel();
    bool isFailed() const;

    // Set once in the constructor.
    const std::shared_ptr<const CollaborationItem> m_item;
    const std::optional<DesktopApplication> m_defaultApplication;
    const std::weak_ptr<CollaborationNotificationCenter> m_notificationCenter;
    // Main queue.
    std::optional<std::string> m_fileId;
    std::shared_ptr<CollaborationSessionViewModel> m_viewModel;
    std::shared_ptr<CollaborationSessionWindowHandle> m_window;
};

using OVCollaborationSession = CollaborationSession;
