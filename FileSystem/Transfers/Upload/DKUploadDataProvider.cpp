#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"

#include <algorithm>
#include <cctype>

#include "Common/CloudPath/CloudPath.h"

namespace {
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

DKUploadDataProvider::DKUploadDataProvider(EventSink events, std::shared_ptr<Logger> logger)
    : m_events(std::move(events)), m_logger(std::move(logger))
{
}

std::string DKUploadDataProvider::key(const std::string& path)
{
    return lowered(path);
}

bool DKUploadDataProvider::hasPrefixPath(const std::string& path, const std::string& folder)
{
    return CloudPath::beginsWith(path, folder, [](const std::string& a, const std::string& b) { return lowered(a) == lowered(b); });
}

std::string DKUploadDataProvider::replacingPrefixPath(const std::string& path, const std::string& folder,
                                                      const std::string& destination)
{
    return CloudPath::replacingPrefix(path, folder, CloudPath::withLeadingSlash(destination),
                                      [](const std::string& a, const std::string& b) { return lowered(a) == lowered(b); })
        .value_or(path);
}

void DKUploadDataProvider::fire(const upload::FileDTO& file, EventStatus status) const
{
    if (m_events)
        m_events(file, status);
}

void DKUploadDataProvider::fileUploadCreated(const upload::FileDTO& file)
{
    if (m_logger)
        m_logger->debug("File upload created", {{"path", file.path}});
    bool exists = false;
    {
        MutexLock lock(m_mutex);
        auto [it, inserted] = m_items.try_emplace(key(file.path), DKUploadDataProviderUploadStatusItem{file});
        exists = !inserted;
    }
    if (exists) {
        if (m_logger)
            m_logger->warning("Multiple uploads for the same file detected!", {{"path", file.path}});
        return;
    }
    fire(file, EventStatus::created);
}

void DKUploadDataProvider::fileUploadStarted(const upload::FileDTO& file)
{
    if (m_logger)
        m_logger->debug("File upload started", {{"path", file.path}});
    {
        MutexLock lock(m_mutex);
        m_items[key(file.path)] = {file, DKUploadDataProviderUploadStatusItem::uploading};
    }
    fire(file, EventStatus::started);
}

void DKUploadDataProvider::fileUploadFailed(const upload::FileDTO& file)
{
    {
        MutexLock lock(m_mutex);
        m_items[key(file.path)] = {file, DKUploadDataProviderUploadStatusItem::failed};
    }
    fire(file, EventStatus::failed);
}

void DKUploadDataProvider::fileUploadDone(const upload::FileDTO& file)
{
    bool found = false;
    {
        MutexLock lock(m_mutex);
        found = m_items.erase(key(file.path)) > 0;
    }
    if (!found && m_logger)
        m_logger->warning("Cannot find upload status item for file", {{"path", file.path}});
    fire(file, EventStatus::done);
}

void DKUploadDataProvider::pathMoved(const std::string& source, const std::string& destination)
{
    MutexLock lock(m_mutex);
    auto found = m_items.find(key(source));
    if (found == m_items.end())
        return;
    auto item = found->second;
    m_items.erase(found);
    item.file = item.file.updating(destination);
    m_items[key(destination)] = std::move(item);
}

void DKUploadDataProvider::directoryMoved(const std::string& source, const std::string& destination)
{
    MutexLock lock(m_mutex);
    std::map<std::string, DKUploadDataProviderUploadStatusItem> moved;
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (!hasPrefixPath(it->second.file.path, source)) {
            ++it;
            continue;
        }
        auto item = it->second;
        item.file = item.file.updating(replacingPrefixPath(item.file.path, source, destination));
        moved[key(item.file.path)] = std::move(item);
        it = m_items.erase(it);
    }
    for (auto& [movedKey, item] : moved)
        m_items[movedKey] = std::move(item);
}

void DKUploadDataProvider::pathRemoved(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_items.erase(key(path));
}

void DKUploadDataProvider::directoryRemoved(const std::string& path)
{
    MutexLock lock(m_mutex);
    std::erase_if(m_items, [&](const auto& entry) { return hasPrefixPath(entry.second.file.path, path); });
}

bool DKUploadDataProvider::isUploadInProgressAtPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    auto found = m_items.find(key(path));
    return found != m_items.end() && found->second.status != DKUploadDataProviderUploadStatusItem::done;
}

bool DKUploadDataProvider::isUploadInProgressAtRootPath(const std::string& folder) const
{
    MutexLock lock(m_mutex);
    for (const auto& [itemKey, item] : m_items)
        // Any upload below the folder that is not done yet, whichever comes first in the map.
        if (hasPrefixPath(item.file.path, folder) && item.status != DKUploadDataProviderUploadStatusItem::done)
            return true;
    return false;
}

std::vector<upload::FileDTO> DKUploadDataProvider::filesToUpload() const
{
    MutexLock lock(m_mutex);
    std::vector<upload::FileDTO> files;
    for (const auto& [itemKey, item] : m_items)
        files.push_back(item.file);
    return files;
}

std::vector<upload::FileDTO> DKUploadDataProvider::uploadsInFolder(const std::string& folder) const
{
    auto folderComponents = CloudPath::components(folder);
    MutexLock lock(m_mutex);
    std::vector<upload::FileDTO> files;
    for (const auto& [itemKey, item] : m_items) {
        if (item.status == DKUploadDataProviderUploadStatusItem::done)
            continue;
        auto itemComponents = CloudPath::components(item.file.path);
        if (itemComponents.size() == folderComponents.size() + 1 && hasPrefixPath(item.file.path, folder))
            files.push_back(item.file);
    }
    return files;
}

DKListing DKUploadDataProvider::uploadsListingForPath(const std::string& folder, const std::string& userName) const
{
    MetadataItemSet items;
    for (const auto& file : uploadsInFolder(folder)) {
        FileSystemItem item(file.path, file.groupId, file.entryId, "", FileSystemItemType::file, userName);
        item.setModificationDate(file.modificationDate);
        if (file.size && *file.size >= 0)
            item.setSize(static_cast<std::uint64_t>(*file.size));
        items.insert(std::move(item));
    }
    return DKListing(folder, std::move(items), std::nullopt);
}

std::optional<DKUploadDataProviderUploadStatusItem> DKUploadDataProvider::uploadItemForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    auto found = m_items.find(key(path));
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}
