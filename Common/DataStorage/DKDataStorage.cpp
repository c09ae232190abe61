/*
 * Keeps a dictionary file and a cache of single entries in step. A save or removal changes the
 * cache, takes the file lock, reads the whole dictionary again, edits one entry and writes
 * everything back; a load asks the cache first and the file second. Reading also sets
 * m_fileUnreadable, which the following write consults, so loadDictionaryLocked has to run before
 * saveDictionaryLocked.
 */
#include "Common/DataStorage/DKDataStorage.h"

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/LockedFileStore.h"

namespace {

// Tries ".unreadable", then ".unreadable-2" and so on; an old aside file is never replaced.
constexpr int kMaxAsideNames = 100;

// Every failure carries code -1, so callers can tell them apart by the message only; the
// underlying cause goes to the log.
Error storageError(std::string message)
{
    return Error::make(DKDataStorage::kErrorDomain, -1, std::move(message));
}

}  // namespace

std::shared_ptr<DKDataStorage> DKDataStorage::storageWithStoragePath(std::filesystem::path storagePath,
                                                                     KeyedArchiveClasses allowedClasses)
{
    return std::make_shared<DKDataStorage>(std::move(storagePath), std::move(allowedClasses));
}

// A null file manager or archiver is replaced by the real one, so the members are never null.
DKDataStorage::DKDataStorage(std::filesystem::path storagePath, KeyedArchiveClasses allowedClasses,
                             std::shared_ptr<DKFileManagerProtocol> fileManager,
                             std::shared_ptr<DKKeyedArchivingProtocol> archiving)
    : m_storagePath(std::move(storagePath)),
      m_allowedClasses(std::move(allowedClasses)),
      m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<DKFileManager>()),
      m_archiving(archiving ? std::move(archiving) : std::make_shared<DKKeyedArchiving>())
{
}

KeyedArchiveValue::Dictionary DKDataStorage::loadDictionaryLocked()
{
    bool isDirectory = false;
    // A missing file counts as empty, not as unreadable: there is nothing to move aside, and the
    // first save simply creates it.
    if (!m_fileManager->fileExistsAtPath(m_storagePath, &isDirectory) || isDirectory) {
        m_fileUnreadable = false;
        return {};
    }
    auto root = m_archiving->unarchiveObjectWithFile(m_storagePath, m_allowedClasses);
    if (root && root->dictionaryValue()) {
        m_fileUnreadable = false;
        return std::move(*root->dictionaryValue());
    }
    // Two cases end here: the archive could not be read, or it was read but its root is not a
    // dictionary. Both mark the file, so that its bytes are kept.
    Error error = root ? Error::make(DKKeyedArchiving::kErrorDomain, -1, "Unable to read root object")
                       : std::move(root).error();
    DKLogError("Cannot read storage", (nlohmann::json{{"path", m_storagePath.string()}, {"error", errorMessage(error)}}));
    m_fileUnreadable = true;
    return {};
}

Status DKDataStorage::moveUnreadableFileAsideLocked()
{
    Error lastError = storageError("no free name beside the storage file");
    // With ".unreadable" taken, the second attempt tries ".unreadable-2", and the last one
    // ".unreadable-100".
    for (int attempt = 1; attempt <= kMaxAsideNames; ++attempt) {
        auto aside = m_storagePath;
        aside += kUnreadableSuffix;
        if (attempt > 1)
            aside += "-" + std::to_string(attempt);
        // The exclusive move fails on a taken name instead of replacing it, which needs no
        // separate existence check that another process could invalidate.
        auto moved = m_fileManager->moveItemAtPath(m_storagePath, aside, DKFileManagerMoveOptions::exclusive);
        if (moved) {
            DKLogWarning("Moved unreadable storage aside",
                         (nlohmann::json{{"path", m_storagePath.string()}, {"moved_to", aside.string()}}));
            return {};
        }
        lastError = moved.error();
        // Only a taken name is worth another attempt; other errors end the search and are
        // returned.
        if (lastError.code != EEXIST)
            break;
    }
    return makeUnexpected(lastError);
}

bool DKDataStorage::saveDictionaryLocked(const KeyedArchiveValue::Dictionary& dictionary)
{
    // If the move fails, nothing is written and the flag stays set, so the unreadable file remains
    // in its place.
    if (m_fileUnreadable) {
        if (auto moved = moveUnreadableFileAsideLocked(); !moved) {
            DKLogError("Cannot save storage",
                       (nlohmann::json{{"storage_path", m_storagePath.string()}, {"error", errorMessage(moved.error())}}));
            return false;
        }
        m_fileUnreadable = false;
    }
    if (auto written = m_archiving->archiveRootObject(KeyedArchiveValue(dictionary), m_storagePath); !written) {
        DKLogError("Cannot save storage",
                   (nlohmann::json{{"storage_path", m_storagePath.string()}, {"error", errorMessage(written.error())}}));
        return false;
    }
    return true;
}

Status DKDataStorage::saveObject(const KeyedArchiveValue& object, const std::string& key)
{
    MutexLock lock(m_mutex);
    // The cache is set before the file is written and is not rolled back: after a failed save,
    // loadObject still returns this object for as long as the storage lives.
    m_cache.insert_or_assign(key, object);
    // Other processes share the file: read it again and write it back under the storage's file lock.
    auto fileLock = ExclusiveFileLock::acquire(lockPathForStore(m_storagePath));
    if (!fileLock) {
        DKLogError("Cannot lock storage",
                   (nlohmann::json{{"storage_path", m_storagePath.string()}, {"error", errorMessage(fileLock.error())}}));
        return makeUnexpected(storageError("Cannot save storage."));
    }
    // The edit starts from the file, not from m_cache, which holds just the keys used through this
    // object; writing the cache out would drop the other entries.
    auto dictionary = loadDictionaryLocked();
    dictionary.insert_or_assign(key, object);
    if (!saveDictionaryLocked(dictionary))
        return makeUnexpected(storageError("Cannot save storage."));
    return {};
}

Status DKDataStorage::removeObjectForKey(const std::string& key)
{
    MutexLock lock(m_mutex);
    // After a failed removal the key is gone from the cache only, so the next loadObject finds the
    // file's entry again.
    m_cache.erase(key);
    // Other processes share the file: read it again and write it back under the storage's file lock.
    auto fileLock = ExclusiveFileLock::acquire(lockPathForStore(m_storagePath));
    if (!fileLock) {
        DKLogError("Cannot lock storage",
                   (nlohmann::json{{"storage_path", m_storagePath.string()}, {"error", errorMessage(fileLock.error())}}));
        return makeUnexpected(storageError("Cannot remove storage."));
    }
    auto dictionary = loadDictionaryLocked();
    dictionary.erase(key);
    if (!saveDictionaryLocked(dictionary))
        return makeUnexpected(storageError("Cannot remove storage."));
    return {};
}

Expected<KeyedArchiveValue> DKDataStorage::loadObject(const std::string& key)
{
    MutexLock lock(m_mutex);
    // A cached key is answered without reading the file, so a later change to it by another
    // process is not seen here.
    if (auto cached = m_cache.find(key); cached != m_cache.end())
        return cached->second;
    // Reads without the file lock; the archiver replaces the file atomically, so a reader does not
    // meet a half-written one.
    auto dictionary = loadDictionaryLocked();
    auto entry = dictionary.find(key);
    // A miss is not cached, so the next call for this key reads the file again.
    if (entry == dictionary.end())
        return makeUnexpected(storageError("Object don't exists in data store."));
    m_cache.insert_or_assign(key, entry->second);
    return entry->second;
}
