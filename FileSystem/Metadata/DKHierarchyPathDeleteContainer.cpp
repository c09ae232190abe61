#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"

#include <utility>
#include <vector>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"

namespace {

// A dated entry for the path, or none: its entry goes.
void setOrErase(std::map<std::string, double>& entries, const std::string& path, std::optional<double> date)
{
    if (date)
        entries.insert_or_assign(path, *date);
    else
        entries.erase(path);
}

// The path below `destination` that `path` at or below `source` becomes; none when it is not there.
std::optional<std::string> movedPath(const std::string& path, const std::string& source, const std::string& destination)
{
    if (path == source)
        return destination;
    if (path.size() > source.size() && path.starts_with(source) && path[source.size()] == '/')
        return destination + path.substr(source.size());
    return std::nullopt;
}

// Re-keys the entries at or below `source`; whether any moved.
template <typename Value>
bool moveKeys(std::map<std::string, Value>& entries, const std::string& source, const std::string& destination)
{
    std::vector<std::pair<std::string, Value>> moved;
    for (auto entry = entries.lower_bound(source); entry != entries.end() && entry->first.starts_with(source);) {
        if (auto to = movedPath(entry->first, source, destination)) {
            moved.emplace_back(std::move(*to), std::move(entry->second));
            entry = entries.erase(entry);
        } else {
            ++entry;
        }
    }
    for (auto& [path, value] : moved)
        entries.insert_or_assign(std::move(path), std::move(value));
    return !moved.empty();
}

}  // namespace

void DKHierarchyPathDeleteContainer::keepTemporaryNameHidings(std::filesystem::path file, TemporaryCopyExists copyExists)
{
    auto stored = temporarynamehidings::load(file);
    TemporaryNameHidings kept;
    for (auto& [path, hiding] : stored) {
        if (copyExists && copyExists(hiding.temporaryPath)) {
            kept.insert_or_assign(path, std::move(hiding));
            continue;
        }
        // The temporary name's copy was removed or renamed away while the daemon was not running: the
        // cloud file shows again rather than staying hidden with nothing in its place.
        Logger::sharedLogger()->info("A file hidden under a temporary name shows again: the temporary copy is gone",
                                     {{"path", path}, {"temporaryPath", hiding.temporaryPath}});
    }
    const bool dropped = kept.size() != stored.size();
    {
        MutexLock lock(m_mutex);
        for (const auto& [path, hiding] : kept)
            m_scheduleForDelete.insert_or_assign(path, hiding.date);
        m_kept = std::move(kept);
        m_keptFile = std::move(file);
    }
    if (dropped)
        saveKept();
}

bool DKHierarchyPathDeleteContainer::forgetKeptLocked(const std::string& path)
{
    return m_kept.erase(path) > 0;
}

void DKHierarchyPathDeleteContainer::saveKept()
{
    MutexLock writing(m_fileMutex);
    std::optional<std::filesystem::path> file;
    TemporaryNameHidings kept;
    {
        MutexLock lock(m_mutex);
        file = m_keptFile;
        kept = m_kept;
    }
    if (!file)
        return;
    if (auto saved = temporarynamehidings::save(*file, kept); !saved)
        Logger::sharedLogger()->error("Keeping the files hidden under temporary names failed",
                                      {{"path", file->string()}, {"error", saved.error().message}});
}

void DKHierarchyPathDeleteContainer::scheduleDeleteAtPath(const std::string& path, std::optional<double> modificationDate)
{
    bool keptEnded = false;
    {
        MutexLock lock(m_mutex);
        setOrErase(m_scheduleForDelete, path, modificationDate);
        keptEnded = forgetKeptLocked(path);
    }
    if (keptEnded)
        saveKept();
}

void DKHierarchyPathDeleteContainer::hideUnderTemporaryName(const std::string& path, double modificationDate,
                                                            const std::string& temporaryPath)
{
    bool keeping = false;
    {
        MutexLock lock(m_mutex);
        m_scheduleForDelete.insert_or_assign(path, modificationDate);
        m_kept.insert_or_assign(path, TemporaryNameHiding{modificationDate, temporaryPath});
        keeping = m_keptFile.has_value();
    }
    if (keeping)
        saveKept();
}

void DKHierarchyPathDeleteContainer::temporaryCopyRenamed(const std::string& temporaryPath, const std::string& newTemporaryPath)
{
    bool followed = false;
    {
        MutexLock lock(m_mutex);
        for (auto& [path, hiding] : m_kept)
            if (hiding.temporaryPath == temporaryPath) {
                hiding.temporaryPath = newTemporaryPath;
                followed = true;
            }
    }
    if (followed)
        saveKept();
}

void DKHierarchyPathDeleteContainer::moveFolderMarks(const std::string& source, const std::string& destination)
{
    if (source.empty() || CloudPath::isRoot(source) || source == destination)
        return;
    bool keptChanged = false;
    {
        MutexLock lock(m_mutex);
        moveKeys(m_scheduleForDelete, source, destination);
        moveKeys(m_markAsDeleted, source, destination);
        keptChanged = moveKeys(m_kept, source, destination);
        // A hiding of a file elsewhere whose temporary copy sits in the moved folder follows the copy.
        for (auto& [path, hiding] : m_kept)
            if (auto to = movedPath(hiding.temporaryPath, source, destination)) {
                hiding.temporaryPath = std::move(*to);
                keptChanged = true;
            }
        keptChanged = keptChanged && m_keptFile.has_value();
    }
    if (keptChanged)
        saveKept();
}

void DKHierarchyPathDeleteContainer::markDeletedAtPath(const std::string& path, std::optional<double> modificationDate)
{
    bool keptEnded = false;
    {
        MutexLock lock(m_mutex);
        setOrErase(m_markAsDeleted, path, modificationDate);
        m_scheduleForDelete.erase(path);
        keptEnded = forgetKeptLocked(path);
    }
    if (keptEnded)
        saveKept();
}

void DKHierarchyPathDeleteContainer::unmarkPathDeleted(const std::string& path)
{
    bool keptEnded = false;
    {
        MutexLock lock(m_mutex);
        m_markAsDeleted.erase(path);
        m_scheduleForDelete.erase(path);
        keptEnded = forgetKeptLocked(path);
    }
    if (keptEnded)
        saveKept();
}

void DKHierarchyPathDeleteContainer::invalidateDeletedPaths()
{
    MutexLock lock(m_mutex);
    m_markAsDeleted.clear();
}

bool DKHierarchyPathDeleteContainer::isDeletedLocked(const std::string& path) const
{
    return m_markAsDeleted.contains(path) || m_scheduleForDelete.contains(path);
}

bool DKHierarchyPathDeleteContainer::walkLocked(std::string path, const std::map<std::string, double>* entries) const
{
    for (;;) {
        if (entries ? entries->contains(path) : isDeletedLocked(path))
            return true;
        if (path == "/" || path.empty())
            return false;
        std::string parent = CloudPath::parent(path);
        if (parent.size() >= path.size())
            return false;  // a path that no longer shortens ends the walk
        path = std::move(parent);
    }
}

bool DKHierarchyPathDeleteContainer::isPathMarkedDeleted(const std::string& path)
{
    MutexLock lock(m_mutex);
    if (m_markAsDeleted.empty() && m_scheduleForDelete.empty())
        return false;
    return walkLocked(path);
}

bool DKHierarchyPathDeleteContainer::isPathScheduledForDelete(const std::string& path)
{
    MutexLock lock(m_mutex);
    return !m_scheduleForDelete.empty() && walkLocked(path, &m_scheduleForDelete);
}

bool DKHierarchyPathDeleteContainer::isPathMarkedDeleted(const std::string& path, std::optional<double> modificationDate)
{
    bool keptEnded = false;
    bool deleted = false;
    {
        MutexLock lock(m_mutex);
        if (modificationDate) {
            for (auto* entries : {&m_markAsDeleted, &m_scheduleForDelete}) {
                auto found = entries->find(path);
                if (found == entries->end())
                    continue;
                if (found->second >= *modificationDate)
                    return true;
                entries->erase(found);
                if (entries == &m_scheduleForDelete)
                    keptEnded = forgetKeptLocked(path);
            }
        }
        deleted = !(m_markAsDeleted.empty() && m_scheduleForDelete.empty()) && walkLocked(path);
    }
    // A newer cloud item took the name: the hiding ends for good.
    if (keptEnded)
        saveKept();
    return deleted;
}
