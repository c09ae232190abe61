#include "FileSystem/Volume/Deletes/DeletedFoldersContainer.h"

#include <vector>

#include "Common/Unicode/Unicode.h"

namespace {

// Components as they are, the leading "/" counting as the first one; empty components dropped.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> result;
    if (path.starts_with('/'))
        result.emplace_back("/");
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            result.push_back(path.substr(start, end - start));
        start = end + 1;
    }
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
