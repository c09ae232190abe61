#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "Common/CloudPath/CloudPath.h"

void DKHierarchyPathDeleteContainer::scheduleDeleteAtPath(const std::string& path, std::optional<double> modificationDate)
{
    MutexLock lock(m_mutex);
    if (modificationDate)
        m_scheduleForDelete.insert_or_assign(path, *modificationDate);
    else
        m_scheduleForDelete.erase(path);
}

void DKHierarchyPathDeleteContainer::markDeletedAtPath(const std::string& path, std::optional<double> modificationDate)
{
    MutexLock lock(m_mutex);
    if (modificationDate)
        m_markAsDeleted.insert_or_assign(path, *modificationDate);
    else
        m_markAsDeleted.erase(path);
    m_scheduleForDelete.erase(path);
}

void DKHierarchyPathDeleteContainer::unmarkPathDeleted(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_markAsDeleted.erase(path);
    m_scheduleForDelete.erase(path);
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

bool DKHierarchyPathDeleteContainer::walkLocked(std::string path) const
{
    for (;;) {
        if (isDeletedLocked(path))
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

bool DKHierarchyPathDeleteContainer::isPathMarkedDeleted(const std::string& path, std::optional<double> modificationDate)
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
        }
    }
    if (m_markAsDeleted.empty() && m_scheduleForDelete.empty())
        return false;
    return walkLocked(path);
}
