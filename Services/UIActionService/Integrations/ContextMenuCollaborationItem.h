// The document of the file manager's co-editing action: its local path under the drive's mount point, its
// cloud path, the chosen integration and, when someone already co-edits it, the lock's owner.
#pragma once

#include <optional>
#include <string>

#include "Components/Locking/FileLockOwnerBridge.h"
#include "Components/OpenFileManager/OpenFileCollaborationItem.h"

// Immutable. Thread-safe.
class ContextMenuCollaborationItem final : public CollaborationItem {
public:
    ContextMenuCollaborationItem(std::string localPath, std::string remotePath, std::shared_ptr<Drive> drive, std::string appId,
                                 std::string integrationId, std::optional<std::string> collaborationProviderName,
                                 std::optional<OVFileLockOwner> lockOwner)
        : m_localPath(std::move(localPath)), m_remotePath(std::move(remotePath)), m_drive(std::move(drive)),
          m_appId(std::move(appId)), m_integrationId(std::move(integrationId)),
          m_collaborationProviderName(std::move(collaborationProviderName)), m_lockOwner(std::move(lockOwner))
    {
    }

    // The local path of a cloud path: the mount point joined, component by component, with the cloud path
    // below the drive's start path. None when the result would not lie under the mount point (a "." or
    // ".." component, or a path outside the start path).
    static std::optional<std::string> localPathForCloudPath(const Drive& drive, const std::string& cloudPath);

    const std::string& localPath() const override { return m_localPath; }
    const std::string& remotePath() const override { return m_remotePath; }
    const std::shared_ptr<Drive>& drive() const override { return m_drive; }
    const std::string& integrationId() const override { return m_integrationId; }
    const std::string& appId() const override { return m_appId; }
    bool isOpenFileItem() const override { return false; }
    const std::optional<std::string>& collaborationProviderName() const { return m_collaborationProviderName; }
    const std::optional<OVFileLockOwner>& lockOwner() const { return m_lockOwner; }

private:
    const std::string m_localPath;
    const std::string m_remotePath;
    const std::shared_ptr<Drive> m_drive;
    const std::string m_appId;
    const std::string m_integrationId;
    const std::optional<std::string> m_collaborationProviderName;
    const std::optional<OVFileLockOwner> m_lockOwner;
};

using OVContextMenuCollaborationItem = ContextMenuCollaborationItem;
