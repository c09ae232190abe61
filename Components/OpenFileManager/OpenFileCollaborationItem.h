// What a co-editing session is given about a document: the interface both kinds of item offer, and the
// item the Office handler builds after the user chose co-editing of a double-clicked document.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"

// Immutable. Thread-safe.
class CollaborationItem {
public:
    virtual ~CollaborationItem() = default;
    virtual const std::string& localPath() const = 0;
    virtual const std::string& remotePath() const = 0;
    virtual const std::shared_ptr<Drive>& drive() const = 0;
    // The entry action id of the integration to co-edit in, and its app id.
    virtual const std::string& integrationId() const = 0;
    virtual const std::string& appId() const = 0;
    // Whether the document was double-clicked (it then opens locally when the user cancels).
    virtual bool isOpenFileItem() const = 0;
};

// The item of a double-clicked document: its integration names the entry action and app ids.
class OpenFileCollaborationItem final : public CollaborationItem {
public:
    OpenFileCollaborationItem(std::string localPath, std::string remotePath, std::shared_ptr<Drive> drive,
                              partnerkit::Integration integration, CollaborativeApplication application,
                              std::optional<RemoteFileLock> lock)
        : m_localPath(std::move(localPath)), m_remotePath(std::move(remotePath)), m_drive(std::move(drive)),
          m_integration(std::move(integration)), m_application(application), m_lock(std::move(lock))
    {
    }

    const std::string& localPath() const override { return m_localPath; }
    const std::string& remotePath() const override { return m_remotePath; }
    const std::shared_ptr<Drive>& drive() const override { return m_drive; }
    const std::string& integrationId() const override { return m_integration.entryActionId(); }
    const std::string& appId() const override { return m_integration.appId(); }
    bool isOpenFileItem() const override { return true; }

    const partnerkit::Integration& integration() const { return m_integration; }
    CollaborativeApplication application() const { return m_application; }
    const std::optional<RemoteFileLock>& lock() const { return m_lock; }

private:
    const std::string m_localPath;
    const std::string m_remotePath;
    const std::shared_ptr<Drive> m_drive;
    const partnerkit::Integration m_integration;
    const CollaborativeApplication m_application;
    const std::optional<RemoteFileLock> m_lock;
};
