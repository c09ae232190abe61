/*
 * Keeps named message receivers in a map and passes a message object to them in name order.
 */
#include "FileSystem/Events/OrvaneFileSystemOpenFolderHandler.h"

bool OrvaneFileSystemOpenFolderHandler::addEvent(std::shared_ptr<OrvaneFileSystemOpenFileEvent> event,
                                                 const std::string& name)
{
    if (name.empty() || !event)
        return false;
    MutexLock lock(m_receiversMutex);
    return m_fileSystemEventReceiver.emplace(name, std::move(event)).second;
}

void OrvaneFileSystemOpenFolderHandler::notifyWithJson(const nlohmann::json& object)
{
    // Copied so that a receiver can call addEvent without deadlock; one added meanwhile gets the
    // next message, not this one.
    std::vector<std::shared_ptr<OrvaneFileSystemOpenFileEvent>> receivers;
    {
        MutexLock lock(m_receiversMutex);
        for (const auto& [name, receiver] : m_fileSystemEventReceiver)
            receivers.push_back(receiver);
    }
    for (const auto& receiver : receivers)
        receiver->notifyWithJson(object);
}
