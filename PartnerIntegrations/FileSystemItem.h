// A file or folder of a drive as the integrations script sees it: id, path, size, type, permission and
// its lock (with the partner co-editing it, if any). Immutable values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "PartnerIntegrations/JavaScriptEncodable.h"

namespace partnerkit {

enum class FileSystemItemType : int { file = 0, folder = 1 };
enum class FileSystemItemPermission : int { owner = 0, full = 1, viewer = 2, editor = 3, nav = 4 };

std::string stringValue(FileSystemItemType type);
std::string stringValue(FileSystemItemPermission permission);
std::optional<FileSystemItemType> fileSystemItemTypeFromRawValue(int rawValue);
std::optional<FileSystemItemPermission> fileSystemItemPermissionFromRawValue(int rawValue);

class FileSystemItemCollaboration : public JavaScriptEncodable {
public:
    FileSystemItemCollaboration(std::string integrationId, std::string appId)
        : m_integrationId(std::move(integrationId)), m_appId(std::move(appId))
    {
    }
    const std::string& integrationId() const { return m_integrationId; }
    const std::string& appId() const { return m_appId; }
    // {"integrationId", "appId"}
    Expected<nlohmann::json> javaScriptRepresentation() const override;

private:
    std::string m_integrationId;
    std::string m_appId;
};

class FileSystemItemLock : public JavaScriptEncodable {
public:
    FileSystemItemLock(bool isLocked, std::shared_ptr<const FileSystemItemCollaboration> collaboration)
        : m_isLocked(isLocked), m_collaboration(std::move(collaboration))
    {
    }
    bool isLocked() const { return m_isLocked; }
    const std::shared_ptr<const FileSystemItemCollaboration>& collaboration() const { return m_collaboration; }
    // {"isLocked"} and, only with a collaboration, "collaboration".
    Expected<nlohmann::json> javaScriptRepresentation() const override;

private:
    bool m_isLocked;
    std::shared_ptr<const FileSystemItemCollaboration> m_collaboration;
};

class FileSystemItem : public JavaScriptEncodable {
public:
    FileSystemItem(std::string id, std::string path, std::int64_t size, FileSystemItemType type,
                   FileSystemItemPermission permission, std::shared_ptr<const FileSystemItemLock> lock)
        : m_id(std::move(id)), m_path(std::move(path)), m_size(size), m_type(type), m_permission(permission),
          m_lock(lock ? std::move(lock) : std::make_shared<const FileSystemItemLock>(false, nullptr))
    {
    }
    const std::string& id() const { return m_id; }
    const std::string& path() const { return m_path; }
    std::int64_t size() const { return m_size; }
    FileSystemItemType type() const { return m_type; }
    FileSystemItemPermission permission() const { return m_permission; }
    const std::shared_ptr<const FileSystemItemLock>& lock() const { return m_lock; }
    // {"id", "path", "size" (decimal text), "type", "permission", "lock"}
    Expected<nlohmann::json> javaScriptRepresentation() const override;

private:
    std::string m_id;
    std::string m_path;
    std::int64_t m_size;
    FileSystemItemType m_type;
    FileSystemItemPermission m_permission;
    std::shared_ptr<const FileSystemItemLock> m_lock;
};

using OVIFileSystemItem = FileSystemItem;

}  // namespace partnerkit
