#include "FileSystem/Volume/Deletes/DeletedFoldersContainer.h"

#include <vector>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

namespace {

// Components as they are, the leading "/" counting as the first one; empty components dropped.
std::vector<std::string> components(const std::string& path)
{
    auto result = CloudPath::components(path);
    if (path.starts_with('/'))
        result.insert(result.begin(), "/");
    return result;
}

}  // namespace

void DeletedFoldersContainer::markItemDeleted(const FileSystemItem& item)
{
    if (item.type() == FileSystemItemType::folder)
        m_deletedFoldersPaths.insert(item.path());
}

bool DeletedFoldersContainer::isParentAlreadyDeletedForItem(const FileSystemItem& item) const
{
    const auto itemComponents = components(item.path());
    for (const auto& folder : m_deletedFoldersPaths) {
        if (folder.size() >= item.path().size())
            continue;
        const auto folderComponents = components(folder);
        if (folderComponents.size() > itemComponents.size())
            continue;
        bool prefix = true;
        for (std::size_t index = 0; index < folderComponents.size() && prefix; ++index)
            prefix = Unicode::lowercased(folderComponents[index]) == Unicode::lowercased(itemComponents[index]);
        if (prefix)
            return true;
    }
    return false;
}
