// One folder's contents as the cloud or the metadata database gave them, with the ETag they were built
// with. Items are equal when their paths are equal without regard to case.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FileSystem/Metadata/MetadataReader.h"

// Thread-safe: no; a provider hands each caller its own copy.
class DKListing {
public:
    DKListing(std::string path, MetadataItemSet items, std::optional<std::string> etag)
        : m_path(std::move(path)), m_items(std::move(items)), m_etag(std::move(etag))
    {
    }

    const std::string& path() const { return m_path; }
    const std::optional<std::string>& etag() const { return m_etag; }
    const MetadataItemSet& items() const { return m_items; }
    std::vector<std::string> names() const;
    std::vector<std::string> paths() const;
    const FileSystemItem* itemForPath(const std::string& path) const;

    // Nothing unless `other` lists the same folder; with `replace` its items win over equal ones.
    void addItemsFromListing(const DKListing& other, bool replace);
    void addItem(const FileSystemItem& item, bool replace);
    void removeItem(const FileSystemItem& item) { m_items.erase(item); }
    void removeItems(const MetadataItemSet& items);

private:
    std::string m_path;
    MetadataItemSet m_items;
    std::optional<std::string> m_etag;
};
