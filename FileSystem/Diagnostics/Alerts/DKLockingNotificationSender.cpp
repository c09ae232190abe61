#include "FileSystem/Diagnostics/Alerts/DKLockingNotificationSender.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Diagnostics/Alerts/DaemonAlertStrings.h"

namespace {

using daemonalerts::AlertText;

constexpr std::string_view kLocking = "Locking";

}  // namespace

DKLockingNotificationSender::DKLockingNotificationSender(PostNotification postNotification)
    : m_postNotification(std::move(postNotification))
{
}

std::string DKLockingNotificationSender::lockExpiredTitle()
{
    static const std::string title = daemonalerts::lookUp({kLocking, "com.orvane.locking.notification.title.expired", "Lock expired", ""});
    return title;
}

std::string DKLockingNotificationSender::alreadyLockedTitle()
{
    static const std::string title = daemonalerts::lookUp({kLocking, "com.orvane.locking.notification.title.locked", "File is locked", ""});
    return title;
}

std::string DKLockingNotificationSender::expiredMessage(const std::string& filename)
{
    return daemonalerts::formatObjects(
        daemonalerts::lookUp({kLocking, "com.orvane.locking.notification.message.expired",
                              "Your lock on X was released due to a loss in connection to the cloud.",
                              "Your lock on %1$@ was released due to a loss in connection to the cloud."}),
        {filename});
}

std::string DKLockingNotificationSender::lockedMessage(const std::string& filename)
{
    return daemonalerts::formatObjects(
        daemonalerts::lookUp({kLocking, "com.orvane.locking.notification.message.locked",
                              "X is currently locked for editing. Any changes made must be saved to a different location.",
                              "%1$@ is currently locked for editing. Any changes made must be saved to a different location."}),
        {filename});
}

std::string DKLockingNotificationSender::alreadyLockedByMessage(const std::string& filename, const std::string& userFirstName,
                                                                const std::string& userLastName)
{
    return daemonalerts::formatObjects(
        daemonalerts::lookUp({kLocking, "com.orvane.locking.notification.message.lockedBy",
                              "X is currently locked for editing by 'Y Z'. Any changes made must be saved to a different location.",
                              "%1$@ is currently locked for editing by '%2$@ %3$@'. Any changes made must be saved to a "
                              "different location."}),
        {filename, userFirstName, userLastName});
}

void DKLockingNotificationSender::sendLockExpired(const std::string& path)
{
    if (m_postNotification)
        m_postNotification(lockExpiredTitle(), expiredMessage(CloudPath::lastComponent(path)));
}

void DKLockingNotificationSender::sendFileAlreadyLocked(const std::string& path, const OVFileLockOwner& owner)
{
    if (!m_postNotification)
        return;
    auto name = CloudPath::lastComponent(path);
    bool named = !owner.firstName.empty() || !owner.lastName.empty();
    m_postNotification(alreadyLockedTitle(), named ? alreadyLockedByMessage(name, owner.firstName, owner.lastName) : lockedMessage(name));
}

void DKLockingNotificationSender::sendFileAlreadyLocked(const std::string& path)
{
    if (m_postNotification)
        m_postNotification(alreadyLockedTitle(), lockedMessage(CloudPath::lastComponent(path)));
}
