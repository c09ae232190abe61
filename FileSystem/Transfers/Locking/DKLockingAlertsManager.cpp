#include "FileSystem/Transfers/Locking/DKLockingAlertsManager.h"

#include <algorithm>
#include <cctype>

std::string DKLockingAlertsManager::key(const std::string& path)
{
    std::string lowered = path;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    return lowered;
}

void DKLockingAlertsManager::enableAlert(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_enabledAlerts.insert(key(path));
}

void DKLockingAlertsManager::disableAlert(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_enabledAlerts.erase(key(path));
}

bool DKLockingAlertsManager::isAlertEnabled(const std::string& path) const
{
    MutexLock lock(m_mutex);
    return m_enabledAlerts.contains(key(path));
}

void DKLockingAlertsManager::showOpenFileAlertForLockedFileAtPath(const std::string& path,
                                                                  const std::optional<OVFileLockOwner>& owner,
                                                                  bool collaborationActive)
{
    {
        MutexLock lock(m_mutex);
        // Taking the entry out decides, under the lock, which one of concurrent reads shows the alert.
        if (m_enabledAlerts.erase(key(path)) == 0)
            return;
    }
    if (m_presenter)
        m_presenter(path, owner, collaborationActive);
}
