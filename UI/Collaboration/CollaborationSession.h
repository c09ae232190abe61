// One document brought into a partner integration's editor. When the cloud knows the document and the
// drive is connected, the session asks the cloud to invoke the integration and opens the address that
// comes back; otherwise it would show its progress window, which does not exist yet: the session then
// ends as if the user cancelled it (a double-clicked document opens in its office program).
#pragma once

#include <memory>
#include <optional>

#include "Components/OpenFileManager/OpenFileCollaborationItem.h"

class CollaborationNotificationCenter;

// Owner: the caller until start() returns, then the centre's session table while registered. Main queue:
// all methods; the file id is looked up on the centre's work queue.
class CollaborationSession final : public std::enable_shared_from_this<CollaborationSession> {
public:
    CollaborationSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication> defaultApplication,
                         std::weak_ptr<CollaborationNotificationCenter> notificationCenter);

    void start();
    void launch(const std::string& fileId);
    void cancel();

    const std::optional<std::string>& fileId() const { return m_fileId; }

private:
    void decide();
    void showWindow();
    void closeWindow();
    void openLocally();

    // Set once in the constructor.
    const std::shared_ptr<const CollaborationItem> m_item;
    const std::optional<DesktopApplication> m_defaultApplication;
    const std::weak_ptr<CollaborationNotificationCenter> m_notificationCenter;
    // Main queue.
    std::optional<std::string> m_fileId;
};

using OVCollaborationSession = CollaborationSession;
