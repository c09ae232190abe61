// The folders the user has open in the file manager (the event watcher's observed list) and the named
// receivers of the event socket's messages.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Events/OrvaneFileSystemOpenFileEvent.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_receiversMutex guards the receivers; pathsMutex guards paths (the watcher
// takes it around every read and write of the list). Neither is held while a receiver runs.
class OrvaneFileSystemOpenFolderHandler {
public:
    // Accepted only for a non-empty name not yet used and a receiver.
    bool addEvent(std::shared_ptr<OrvaneFileSystemOpenFileEvent> event, const std::string& name);
    // Passes the object to every registered receiver.
    void notifyWithJson(const nlohmann::json& object);

    Mutex pathsMutex;
    std::vector<std::string> paths GUARDED_BY(pathsMutex);

private:
    Mutex m_receiversMutex;
    // Guarded by m_receiversMutex.
    std::map<std::string, std::shared_ptr<OrvaneFileSystemOpenFileEvent>> m_fileSystemEventReceiver GUARDED_BY(m_receiversMutex);
};
