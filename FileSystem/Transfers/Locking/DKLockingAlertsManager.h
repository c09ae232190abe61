// Shows, at most once per opening, the alert that a file opened for editing is locked by another user or
// being co-edited. The file system arms a path when it opens the file; the first read shows the alert
// (which disarms it) or disarms it directly.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: arming and showing happen on different file-system threads. Armed paths are kept in a
// plain set under m_mutex (never an evicting cache: an armed alert must not vanish), compared without
// regard to ASCII letter case. The presenter is called outside the lock.
class DKLockingAlertsManager {
public:
    // Builds the alert for (path, owner, co-editing active) and hands it to the presentation handler.
    using Presenter = std::function<void(const std::string& path, const std::optional<OVFileLockOwner>& owner,
                                         bool collaborationActive)>;

    explicit DKLockingAlertsManager(Presenter presenter) : m_presenter(std::move(presenter)) {}

    void enableAlert(const std::string& path);
    void disableAlert(const std::string& path);
    bool isAlertEnabled(const std::string& path) const;
    // Shows the alert and disarms the path when it is armed; otherwise does nothing.
    void showOpenFileAlertForLockedFileAtPath(const std::string& path, const std::optional<OVFileLockOwner>& owner,
                                              bool collaborationActive);

private:
    static std::string key(const std::string& path);

    // Set once in the constructor.
    const Presenter m_presenter;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::set<std::string> m_enabledAlerts GUARDED_BY(m_mutex);
};
