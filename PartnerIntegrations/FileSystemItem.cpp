/*
 * Turns file system items, with their lock and the lock's optional collaboration, into JSON for
 * JavaScript, each level nesting the result of the one below. Enums go out as names but are read
 * back from raw integers, with nullopt for a number out of range.
 */
#include "PartnerIntegrations/FileSystemItem.h"

namespace partnerkit {

std::string stringValue(FileSystemItemType type)
{
    return type == FileSystemItemType::folder ? "folder" : "file";
}

std::string stringValue(FileSystemItemPermission permission)
{
    switch (permission) {
    case FileSystemItemPermission::owner: return "owner";
    case FileSystemItemPermission::full: return "full";
    case FileSystemItemPermission::viewer: return "viewer";
    case FileSystemItemPermission::editor: return "editor";
    case FileSystemItemPermission::nav: return "nav";
    }
    // Reached only by a value outside the named enumerators, such as an unchecked cast.
    return "nav";
}

std::optional<FileSystemItemType> fileSystemItemTypeFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 1)
        return std::nullopt;
    return static_cast<FileSystemItemType>(rawValue);
}

std::optional<FileSystemItemPermission> fileSystemItemPermissionFromRawValue(int rawValue)
{
    // The bound goes with the five names above: 4 passes, 5 gives nullopt. A further permission
    // needs both changed.
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<FileSystemItemPermission>(rawValue);
}

Expected<nlohmann::json> FileSystemItemCollaboration::javaScriptRepresentation() const
{
    return nlohmann::json{{"integrationId", m_integrationId}, {"appId", m_appId}};
}

Expected<nlohmann::json> FileSystemItemLock::javaScriptRepresentation() const
{
    nlohmann::json representation{{"isLocked", m_isLocked}};
    // Without a collaboration the key is left out, not set to null.
    if (m_collaboration)
        representation["collaboration"] = TRY(m_collaboration->javaScriptRepresentation());
    return representation;
}

Expected<nlohmann::json> FileSystemItem::javaScriptRepresentation() const
{
    auto lock = TRY(m_lock->javaScriptRepresentation());
    // The size travels as decimal text, since a JavaScript number would round 9007199254740993 to
    // 9007199254740992.
    return nlohmann::json{{"id", m_id},
                          {"path", m_path},
                          {"size", std::to_string(m_size)},
                          {"type", stringValue(m_type)},
                          {"permission", stringValue(m_permission)},
                          {"lock", std::move(lock)}};
}

}  // namespace partnerkit
