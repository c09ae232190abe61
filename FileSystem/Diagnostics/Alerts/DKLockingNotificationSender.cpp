#include "FileSystem/Diagnostics/Alerts/DKLockingNotificationSender.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/Locking/LockingStrings.h"

namespace {

// The texts are the application's lock texts; without a translation the daemon's English places the
// file and owner names.
constexpr auto kPlaced = LockingStrings::Fallback::placedEnglish;

}  // namespace

DKLockingNotificationSender::DKLockingNotificationSender(PostNotification postNotification)
    : m_postNotification(std::move(postNotification))
{
}

std::string DKLockingNotificationSender::lockExpiredTitle() { return LockingStrings::lockExpiredTitle(); }

std::string DKLockingNotificationSender::alreadyLockedTitle() { return LockingStrings::alreadyLockedTitle(); }

std::string DKLockingNotificationSender::expiredMessage(const std::string& filename) { return LockingStrings::expiredMessage(filename, kPlaced); }

std::string DKLockingNotificationSender::lockedMessage(const std::string& filename) { return LockingStrings::lockedMessage(filename, kPlaced); }

std::string DKLockingNotificationSender::alreadyLockedByMessage(const std::string& filename, const std::string& userFirstName,
                                                                const std::string& userLastName)
{
    return LockingStrings::alreadyLockedByMessage(filename, userFirstName, userLastName, kPlaced);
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
