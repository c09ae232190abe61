// The user notifications about locks: a lock this user held expired (the connection to the cloud was
// lost), and a file the user opened is locked by someone else. Their texts are those of the "Locking"
// table; the file is named by its last path component.
#pragma once

#include <functional>
#include <string>

#include "FileSystem/Volume/DesktopSync/DKDesktopSyncCollaborators.h"

// Thread-safe: stateless beyond the post function, which must be callable from any thread.
class DKLockingNotificationSender final : public DKLockingNotificationSending {
public:
    // Posts a user notification (through the application); empty: nothing is shown.
    using PostNotification = std::function<void(const std::string& title, const std::string& body)>;

    explicit DKLockingNotificationSender(PostNotification postNotification);

    void sendLockExpired(const std::string& path) override;
    void sendFileAlreadyLocked(const std::string& path, const OVFileLockOwner& owner) override;
    // Without a known owner.
    void sendFileAlreadyLocked(const std::string& path);

    // The texts.
    static std::string lockExpiredTitle();
    static std::string alreadyLockedTitle();
    static std::string expiredMessage(const std::string& filename);
    static std::string lockedMessage(const std::string& filename);
    static std::string alreadyLockedByMessage(const std::string& filename, const std::string& userFirstName,
                                              const std::string& userLastName);

private:
    // Set once in the constructor.
    const PostNotification m_postNotification;
};
