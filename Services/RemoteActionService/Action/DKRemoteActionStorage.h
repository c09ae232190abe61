// The storeable actions (remote wipes) in memory and in "Actions.dat", so that a wipe still pending when
// the application ends runs again after the next start. The file is a keyed archive of the entries as
// the cloud sent them, read with no model class allowed, written whole and atomically at mode 0600.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/DataStorage/DKKeyedArchivingProtocol.h"
#include "Services/RemoteActionService/Action/DKRemoteActionFactory.h"
#include "Platform/Dispatch/Mutex.h"

// Owned by the application, shared with the service. Thread-safe: all methods; m_mutex (recursive)
// guards the list and the file, so two writes never interleave and the file always matches one state
// of the list. The factory is called under it (it never calls back into the storage).
class DKRemoteActionStorage {
public:
    static constexpr const char* kFileName = "Actions.dat";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // storagePath: the file ("Private/Storage/Actions.dat" of the working directory).
    static std::shared_ptr<DKRemoteActionStorage> storageWithStoragePath(
        std::filesystem::path storagePath, std::shared_ptr<DKRemoteActionFactory> factory,
        std::shared_ptr<DKKeyedArchivingProtocol> archiving = nullptr);
    DKRemoteActionStorage(std::filesystem::path storagePath, std::shared_ptr<DKRemoteActionFactory> factory,
                          std::shared_ptr<DKKeyedArchivingProtocol> archiving);

    // Appends the action and writes the file; the action stays in memory when writing fails.
    bool storeAction(const std::shared_ptr<DKRemoteAction>& action);
    // True when it was in memory (the file is rewritten then).
    bool removeAction(const std::shared_ptr<DKRemoteAction>& action);
    std::vector<std::shared_ptr<DKRemoteAction>> storedActions() const;
    // Reads the file and adds the actions rebuilt from its entries whose drive is still loaded. A file
    // that cannot be read is moved aside (kUnreadableSuffix) and nothing is added.
    void loadStoredActions();
    bool storeActions();
    const std::filesystem::path& storagePath() const { return m_storagePath; }

private:
    bool storeActionsLocked() REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::filesystem::path m_storagePath;
    const std::shared_ptr<DKRemoteActionFactory> m_factory;
    const std::shared_ptr<DKKeyedArchivingProtocol> m_archiving;

    mutable RecursiveMutex m_mutex;
    std::vector<std::shared_ptr<DKRemoteAction>> m_actions GUARDED_BY(m_mutex);
    // An unreadable file could not be moved aside: it is not overwritten.
    bool m_keepUnreadableFile = false;
};
