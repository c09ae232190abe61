/*
 * Keeps file systems in registration order and runs an action on them in that order, stopping at
 * the first that both claims the path and answers true, or visiting them all on request.
 */
#include "FileSystem/Volume/VFS/DKOrvaneVFSManager.h"

#include <algorithm>

#include "Common/Logger/Logger.h"

bool DKOrvaneVFSManager::registerVFS(std::shared_ptr<DKOrvaneVFSProtocol> vfs)
{
    if (!vfs)
        return false;
    if (std::find(m_vfsItems.begin(), m_vfsItems.end(), vfs) != m_vfsItems.end()) {
        Logger::sharedLogger()->warning("Object already added");
        return false;
    }
    m_vfsItems.push_back(std::move(vfs));
    return true;
}

void DKOrvaneVFSManager::executeAction(const Action& action, const std::string& path, bool forAll) const
{
    for (const auto& vfs : m_vfsItems) {
        if (forAll) {
            action(*vfs);
            continue;
        }
        // A claim alone does not end the loop: if A and B both claim the path and A answers false,
        // B is tried next.
        if (vfs->executableForPath(path) && action(*vfs))
            return;
    }
}

void DKOrvaneVFSManager::executeAction(const Action& action, const std::string& source,
                                       const std::string& destination, bool forAll) const
{
    for (const auto& vfs : m_vfsItems) {
        if (forAll) {
            action(*vfs);
            continue;
        }
        if (vfs->executableForSource(source, destination) && action(*vfs))
            return;
    }
}
