/*
 * Looks up and merges the items of one folder, held as a set in which the path alone decides
 * equality.
 */
#include "FileSystem/Metadata/Providers/DKListing.h"

#include "Common/Unicode/Unicode.h"

std::vector<std::string> DKListing::names() const
{
    std::vector<std::string> result;
    for (const auto& item : m_items)
        result.push_back(item.name());
    return result;
}

std::vector<std::string> DKListing::paths() const
{
    std::vector<std::string> result;
    for (const auto& item : m_items)
        result.push_back(item.path());
    return result;
}

const FileSystemItem* DKListing::itemForPath(const std::string& path) const
{
    // Only the path counts in the search, so the other fields are fillers. The pointer returned
    // leads into this listing and must not outlive it.
    FileSystemItem probe(path, std::nullopt, "", "", FileSystemItemType::file, "");
    auto found = m_items.find(probe);
    return found == m_items.end() ? nullptr : &*found;
}

void DKListing::addItemsFromListing(const DKListing& other, bool replace)
{
    if (Unicode::lowercased(other.m_path) != Unicode::lowercased(m_path))
        return;
    for (const auto& item : other.m_items)
        addItem(item, replace);
}

void DKListing::addItem(const FileSystemItem& item, bool replace)
{
    // Inserting leaves an equal item in place, so the old one must go first for the new values to
    // win.
    if (replace)
        m_items.erase(item);
    m_items.insert(item);
}

void DKListing::removeItems(const MetadataItemSet& items)
{
    for (const auto& item : items)
        m_items.erase(item);
}
