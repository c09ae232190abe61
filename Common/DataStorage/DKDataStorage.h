// A dictionary of objects kept in one keyed-archive file, with an in-memory cache: each service that
// stores a few entries ("UIAction.plist", "Cloud configurations.plist", "PendingDrives.plist", ...) owns
// one. Every save or removal rewrites the whole file atomically. A file that cannot be read reads as an
// empty dictionary and is moved aside (the same name followed by ".unreadable") before the next save
// writes a fresh one, so its entries are never overwritten unseen.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Common/DataStorage/DKKeyedArchivingProtocol.h"
#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchiveClasses.h"
#include "Platform/KeyedArchive/KeyedArchiveValue.h"

// Owned by the service whose file it is. Thread-safe: all methods; each runs whole under m_mutex. Two
// storages over one file are not coordinated.
class DKDataStorage {
public:
    static constexpr const char* kErrorDomain = "com.orvane.data.storage";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // A storage over the file at `storagePath` that decodes the model classes in `allowedClasses`.
    // Nothing is read until the first call.
    static std::shared_ptr<DKDataStorage> storageWithStoragePath(std::filesystem::path storagePath,
                                                                 KeyedArchiveClasses allowedClasses);
    DKDataStorage(std::filesystem::path storagePath, KeyedArchiveClasses allowedClasses,
                  std::shared_ptr<DKFileManagerProtocol> fileManager = nullptr,
                  std::shared_ptr<DKKeyedArchivingProtocol> archiving = nullptr);

    // Caches the object, then writes the file with the entry set. Fails with "Cannot save storage.".
    [[nodiscard]] Status saveObject(const KeyedArchiveValue& object, const std::string& key);
    // Drops the entry from the cache and the file (the file is rewritten even when the key is absent).
    // Fails with "Cannot remove storage.".
    [[nodiscard]] Status removeObjectForKey(const std::string& key);
    // The cached object, else the file's entry. Fails with "Object don't exists in data store.".
    [[nodiscard]] Expected<KeyedArchiveValue> loadObject(const std::string& key);

    const std::filesystem::path& storagePath() const { return m_storagePath; }

private:
    KeyedArchiveValue::Dictionary loadDictionaryLocked() REQUIRES(m_mutex);
    bool saveDictionaryLocked(const KeyedArchiveValue::Dictionary& dictionary) REQUIRES(m_mutex);
    Status moveUnreadableFileAsideLocked() REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::filesystem::path m_storagePath;
    const KeyedArchiveClasses m_allowedClasses;
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
    const std::shared_ptr<DKKeyedArchivingProtocol> m_archiving;

    Mutex m_mutex;
    std::map<std::string, KeyedArchiveValue> m_cache GUARDED_BY(m_mutex);
    // The last load found a file it could not read; the next save moves it aside first.
    bool m_fileUnreadable GUARDED_BY(m_mutex) = false;
};
