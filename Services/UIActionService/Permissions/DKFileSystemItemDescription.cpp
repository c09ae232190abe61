/*
 * Turns loosely typed listing records into items of the integrations library. itemWithPath is the
 * entry point: it reads id, type and size from the child's record but the permission from the
 * folder's entry, then converts texts with the helpers above it. Missing or mistyped members fall
 * back to defaults, so an incomplete record still yields an item.
 */
#include "Services/UIActionService/Permissions/DKFileSystemItemDescription.h"

using partnerkit::FileSystemItemPermission;
using partnerkit::FileSystemItemType;

const std::map<std::string, FileSystemItemPermission>& DKFileSystemItemDescription::permissionMapping()
{
    static const std::map<std::string, FileSystemItemPermission> kMapping{
        {"Owner", FileSystemItemPermission::owner}, {"Full", FileSystemItemPermission::full},
        {"Viewer", FileSystemItemPermission::viewer}, {"Editor", FileSystemItemPermission::editor},
        {"Nav", FileSystemItemPermission::nav}};
    return kMapping;
}

FileSystemItemType DKFileSystemItemDescription::typeFromString(const std::string& text)
{
    // The comparison is case-sensitive, so "Folder" or an empty text gives a file.
    return text == "folder" ? FileSystemItemType::folder : FileSystemItemType::file;
}

FileSystemItemPermission DKFileSystemItemDescription::permissionFromString(const std::string& text)
{
    auto found = permissionMapping().find(text);
    return found == permissionMapping().end() ? FileSystemItemPermission::owner : found->second;
}

std::shared_ptr<const partnerkit::FileSystemItem> DKFileSystemItemDescription::itemWithPath(
    const std::string& path, const nlohmann::json& metadata, const nlohmann::json& parentMetadata, Logger& logger)
{
    // A missing member or one that is not a text becomes an empty string; for "type" that means
    // the item is a file.
    auto text = [&](const char* key) {
        auto found = metadata.find(key);
        return found != metadata.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    std::int64_t size = 0;
    // The size may arrive as an integer, a fraction or a text: 1536, 1536.9 and "1536" all give
    // 1536. Any other kind leaves 0.
    if (auto found = metadata.find("size"); found != metadata.end()) {
        if (found->is_number_integer())
            size = found->get<std::int64_t>();
        else if (found->is_number())
            size = static_cast<std::int64_t>(found->get<double>());
        else if (found->is_string())
            try {
                // stoll throws for a text without leading digits, such as "abc", and for a number
                // too large for the type; both end as 0. It stops at the first non-digit, so "12
                // KB" gives 12.
                size = std::stoll(found->get<std::string>());
            } catch (const std::exception&) {
                size = 0;
            }
    }
    // Holds unless the folder's entry supplies a permission text below.
    FileSystemItemPermission permission = FileSystemItemPermission::viewer;
    // The object test comes first because the entry may be null or of another kind, which then
    // counts as having no permission.
    auto parentPermission = parentMetadata.is_object() ? parentMetadata.find("permission") : parentMetadata.end();
    if (parentMetadata.is_object() && parentPermission != parentMetadata.end() && parentPermission->is_string())
        permission = permissionFromString(parentPermission->get<std::string>());
    else
        logger.info("Permission for item not found. Assuming Viewer.", {{"path", path}});
    return std::make_shared<const partnerkit::FileSystemItem>(
        text("id"), path, size, typeFromString(text("type")), permission,
        std::make_shared<const partnerkit::FileSystemItemLock>(false, nullptr));
}
