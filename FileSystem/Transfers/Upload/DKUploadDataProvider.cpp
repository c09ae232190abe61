/*
 * Keeps one record per lower-cased path from the upload engine's reports and answers the file
 * system's questions from these records. A creation makes a record or parks a newer version behind
 * it, starts and failures go through putLocked, and an end removes the record or promotes the
 * parked version. Paths whose records were removed or moved are remembered, so that late reports
 * do not revive them. Rename notes, under a mutex of their own, tell landingOf where an item
 * uploaded under an old name belongs.
 */
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"

#include <algorithm>
#include <cctype>

#include "Common/CloudPath/CloudPath.h"

namespace {
std::string lowered(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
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
    // Whole components are compared, so "/Docs/a.txt" lies under "/docs" but "/Docs2/a.txt" does
    // not.
    return CloudPath::beginsWith(path, folder, [](const std::string& a, const std::string& b) { return lowered(a) == lowered(b); });
}

std::string DKUploadDataProvider::replacingPrefixPath(const std::string& path, const std::string& folder,
                                                      const std::string& destination)
{
    // With path "/Docs/Old/A.txt", folder "/docs/old" and destination "New" the result is
    // "/New/A.txt".
    return CloudPath::replacingPrefix(path, folder, CloudPath::withLeadingSlash(destination),
                                      [](const std::string& a, const std::string& b) { return lowered(a) == lowered(b); })
        .value_or(path);
}

void DKUploadDataProvider::fire(const upload::FileDTO& file, EventStatus status) const
{
    // Callers must have released m_mutex: the sink is foreign code and may ask this provider about
    // the path.
    if (m_events)
        m_events(file, status);
}

bool DKUploadDataProvider::sameVersion(const upload::FileDTO& a, const upload::FileDTO& b)
{
    // Two reports without a version file do not match each other, and an empty path counts as
    // missing.
    return a.versionPath && b.versionPath && !a.versionPath->empty() && *a.versionPath == *b.versionPath;
}

bool DKUploadDataProvider::namesNoVersion(const upload::FileDTO& file)
{
    return !file.versionPath || file.versionPath->empty();
}

void DKUploadDataProvider::fileUploadCreated(const upload::FileDTO& file)
{
    if (m_logger)
        m_logger->debug("File upload created", {{"path", file.path}});
    bool exists = false;
    {
        MutexLock lock(m_mutex);
        const auto itemKey = key(file.path);
        // A new creation lifts the removal mark; otherwise putLocked would drop this upload's
        // start and failure.
        m_removed.erase(itemKey);
        // try_emplace leaves an existing record as it is, so the first upload keeps its file and
        // status and only the waiting version changes.
        auto [it, inserted] = m_items.try_emplace(itemKey, Record{DKUploadDataProviderUploadStatusItem{file}, std::nullopt});
        exists = !inserted;
        if (exists)
            it->second.next = file;  // waits for the item's upload to end (a newer one replaces it)
    }
    if (exists) {
        if (m_logger)
            m_logger->warning("Multiple uploads for the same file detected!", {{"path", file.path}});
        // No created event is sent for a waiting version, since the path is in progress already.
        return;
    }
    fire(file, EventStatus::created);
}

std::optional<upload::FileDTO> DKUploadDataProvider::putLocked(const upload::FileDTO& file,
                                                              DKUploadDataProviderUploadStatusItem::Status status)
{
    auto itemKey = key(file.path);
    if (m_removed.contains(itemKey)) {
        // The path was removed or renamed away after the upload was created. A renamed file's upload
        // follows it: its report is the item's under the file's new name; nothing brings the old name back.
        auto moved = namesNoVersion(file) ? m_items.end() : std::find_if(m_items.begin(), m_items.end(), [&](const auto& entry) {
            // Both versions are tried, because a move takes the waiting one along with the item.
            return sameVersion(entry.second.item.file, file) || (entry.second.next && sameVersion(*entry.second.next, file));
        });
        if (moved == m_items.end())
            return std::nullopt;
        auto& record = moved->second;
        if (record.next && sameVersion(*record.next, file))
            record.next.reset();
        // The report's data is kept but under the record's current path: after a rename of
        // "/a.txt" to "/b.txt", a late start for "/a.txt" is stored and answered as "/b.txt".
        record.item = {file.updating(record.item.file.path), status};
        return record.item.file;
    }
    // This makes a record when there is none, so a start or failure without a preceding creation
    // still shows up as an upload.
    auto& record = m_items[itemKey];
    // The version that waited is the one reporting now, or a failure that names no version (a preparation
    // or a validation refused the file): nothing waits behind the item any more.
    if (record.next && (sameVersion(*record.next, file) || (status == DKUploadDataProviderUploadStatusItem::failed && namesNoVersion(file))))
        record.next.reset();
    // A waiting version that is not the one reporting stays: if version 1 fails while version 2
    // waits, the item is version 1 as failed, with version 2 still behind it.
    record.item = {file, status};
    return file;
}

void DKUploadDataProvider::fileUploadStarted(const upload::FileDTO& file)
{
    if (m_logger)
        m_logger->debug("File upload started", {{"path", file.path}});
    std::optional<upload::FileDTO> stored;
    {
        MutexLock lock(m_mutex);
        stored = putLocked(file, DKUploadDataProviderUploadStatusItem::uploading);
    }
    if (!stored) {
        if (m_logger)
            m_logger->debug("File upload started after its file was removed", {{"path", file.path}});
        return;
    }
    // The stored file is sent, not the reported one, so that listeners see the name the file has
    // now.
    fire(*stored, EventStatus::started);
}

void DKUploadDataProvider::fileUploadFailed(const upload::FileDTO& file)
{
    std::optional<upload::FileDTO> stored;
    {
        MutexLock lock(m_mutex);
        stored = putLocked(file, DKUploadDataProviderUploadStatusItem::failed);
    }
    if (!stored) {
        if (m_logger)
            m_logger->debug("File upload ended after its file was removed", {{"path", file.path}});
        return;
    }
    fire(*stored, EventStatus::failed);
}

void DKUploadDataProvider::fileUploadDone(const upload::FileDTO& file)
{
    bool found = false;
    {
        MutexLock lock(m_mutex);
        auto record = m_items.find(key(file.path));
        if (record == m_items.end() && !namesNoVersion(file))
            // Its file was moved after the upload's answer came (the end names the path the request went
            // to): the version finds its item under the new name.
            record = std::find_if(m_items.begin(), m_items.end(), [&](const auto& entry) {
                return sameVersion(entry.second.item.file, file) || (entry.second.next && sameVersion(*entry.second.next, file));
            });
        found = record != m_items.end();
        // If version 1 ends while version 2 waits, version 2 becomes the item, as created. If
        // version 2 itself ends, the whole record goes, even if the item still shows version 1.
        if (found) {
            // A later version still waits: the path stays in progress with it.
            if (record->second.next && !sameVersion(*record->second.next, file))
                record->second = Record{{*record->second.next, DKUploadDataProviderUploadStatusItem::created}, std::nullopt};
            else
                m_items.erase(record);
        }
    }
    if (!found && m_logger)
        m_logger->warning("Cannot find upload status item for file", {{"path", file.path}});
    // The end is announced even without a record, and under the path the engine reported.
    fire(file, EventStatus::done);
}

void DKUploadDataProvider::noteRenameLocked(Rename note)
{
    // Earlier notes that lead to the old name (or below the old folder) lead to the new one.
    for (auto& rename : m_localRenames) {
        // Chains are shortened here: after a to b, a rename of b to c turns the first note into a
        // to c. A rename of b back to a makes it a to a, which the erase below removes, leaving
        // only b to a.
        if (key(rename.to) == note.from)
            rename.to = note.to;
        else if (note.folder && hasPrefixPath(rename.to, note.from))
            rename.to = replacingPrefixPath(rename.to, note.from, note.to);
    }
    // The destination's own earlier note no longer tells whose its answers are: another item has the name.
    std::erase_if(m_localRenames, [&](const auto& rename) { return rename.from == note.from || rename.from == key(note.to); });
    // Appending keeps the notes oldest first, which the trimming below and the search in landingOf
    // rely on.
    m_localRenames.push_back(std::move(note));
    if (m_localRenames.size() > kLocalRenamesKept)
        m_localRenames.erase(m_localRenames.begin());
}

void DKUploadDataProvider::fileRenamedLocally(const std::string& source, const std::string& destination)
{
    const auto from = key(source);
    if (from == key(destination))
        return;  // the cloud compares names ignoring letter case: an item under either spelling is the file's
    MutexLock landing(m_landingMutex);
    noteRenameLocked(Rename{from, destination, false, false});
}

void DKUploadDataProvider::movedInTheCloud(const std::string& source, const std::string& destination, bool folder,
                                           const std::function<void()>& moveRecords)
{
    // The callback runs with m_landingMutex held, so it must not call a method here that takes
    // that mutex; the same holds for recordHere in landingOf.
    MutexLock landing(m_landingMutex);
    if (moveRecords)
        moveRecords();
    // A change of letter case alone needs no note, because both spellings have the same key.
    if (key(source) != key(destination))
        noteRenameLocked(Rename{key(source), destination, true, folder});
}

void DKUploadDataProvider::fileHandedOver(const std::string& path)
{
    MutexLock landing(m_landingMutex);
    // A folder's note is dropped as a whole, although only one file below it was handed over.
    std::erase_if(m_localRenames, [&](const auto& rename) {
        return rename.from == key(path) || (rename.folder && hasPrefixPath(path, rename.from));
    });
}

std::optional<DKUploadDataProvider::Landing> DKUploadDataProvider::landingOf(const std::string& landedPath,
                                                                            const std::function<void()>& recordHere)
{
    MutexLock landing(m_landingMutex);
    auto found = std::find_if(m_localRenames.begin(), m_localRenames.end(), [&](const auto& rename) {
        return rename.from == key(landedPath) || (rename.folder && hasPrefixPath(landedPath, rename.from));
    });
    if (found != m_localRenames.end()) {
        // The answer is built before the erase, which invalidates the iterator. A folder note from
        // "/old" to "/New" sends "/Old/sub/a.txt" to "/New/sub/a.txt"; a file's note gives its new
        // name directly.
        Landing landed{found->folder ? replacingPrefixPath(landedPath, found->from, found->to) : found->to, found->inTheCloud};
        // A folder's note stays for the other files below it.
        if (!found->folder)
            m_localRenames.erase(found);
        return landed;
    }
    if (recordHere)
        recordHere();
    return std::nullopt;
}

void DKUploadDataProvider::cloudMoveBegun(const std::string& source)
{
    MutexLock lock(m_mutex);
    // Each move gets its own entry, even for the same path, so two moves begun need two calls of
    // cloudMoveReached. The steady clock keeps their age independent of changes to the system
    // time.
    m_cloudMoves.emplace(key(source), std::chrono::steady_clock::now());
}

void DKUploadDataProvider::cloudMoveReached(const std::string& source)
{
    MutexLock lock(m_mutex);
    // The oldest of the path's moves (equal keys keep their order of insertion).
    if (auto found = m_cloudMoves.find(key(source)); found != m_cloudMoves.end())
        m_cloudMoves.erase(found);
}

bool DKUploadDataProvider::isCloudMoveUnderWay(const std::string& path)
{
    MutexLock lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Expired moves are discarded only when this question is asked. A move whose outcome was never
    // reported thus stops blocking its path once more than 180 seconds have passed.
    std::erase_if(m_cloudMoves, [&](const auto& move) { return now - move.second > kCloudMoveBound; });
    for (const auto& [moved, begun] : m_cloudMoves)
        if (moved == key(path) || hasPrefixPath(path, moved))
            return true;
    return false;
}

void DKUploadDataProvider::pathMoved(const std::string& source, const std::string& destination)
{
    MutexLock lock(m_mutex);
    auto found = m_items.find(key(source));
    // Without a record nothing is marked as removed either, so a later start under the old path is
    // still accepted.
    if (found == m_items.end())
        return;
    // Copied first, since the erase destroys the map's record.
    auto record = found->second;
    m_items.erase(found);
    // The reports still to come of the file's uploads may name the old path: they no longer put it back.
    if (key(source) != key(destination))
        m_removed.insert(key(source));
    record.item.file = record.item.file.updating(destination);
    if (record.next)
        record.next = record.next->updating(destination);
    // The destination may have been removed earlier; its mark would make putLocked treat the moved
    // file's reports as late ones.
    m_removed.erase(key(destination));
    m_items[key(destination)] = std::move(record);
}

void DKUploadDataProvider::directoryMoved(const std::string& source, const std::string& destination)
{
    MutexLock lock(m_mutex);
    // Moved records are collected apart and put back after the loop, so that it cannot meet a
    // record it has just re-keyed, as a rename of "/docs" to "/Docs" would cause.
    std::map<std::string, Record> moved;
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (!hasPrefixPath(it->second.item.file.path, source)) {
            ++it;
            continue;
        }
        auto record = it->second;
        record.item.file = record.item.file.updating(replacingPrefixPath(record.item.file.path, source, destination));
        // The item already has its new path here, and the waiting version takes the same one.
        if (record.next)
            record.next = record.next->updating(record.item.file.path);
        moved[key(record.item.file.path)] = std::move(record);
        m_removed.insert(it->first);
        it = m_items.erase(it);
    }
    for (auto& [movedKey, record] : moved) {
        // Unmarking comes after all old keys were marked: when only letter case changed, old and
        // new keys are equal and the mark must not survive.
        m_removed.erase(movedKey);
        m_items[movedKey] = std::move(record);
    }
}

void DKUploadDataProvider::pathRemoved(const std::string& path)
{
    MutexLock lock(m_mutex);
    // Only a path with a record is marked, because the mark exists to stop reports of uploads
    // known at the removal.
    if (m_items.erase(key(path)) > 0)
        m_removed.insert(key(path));
}

void DKUploadDataProvider::directoryRemoved(const std::string& path)
{
    MutexLock lock(m_mutex);
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (!hasPrefixPath(it->second.item.file.path, path)) {
            ++it;
            continue;
        }
        // The key is copied into the set before the erase destroys it.
        m_removed.insert(it->first);
        it = m_items.erase(it);
    }
}

bool DKUploadDataProvider::isUploadInProgressAtPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    auto found = m_items.find(key(path));
    // A failed upload counts as in progress too. Finished ones are normally not found at all,
    // since fileUploadDone erases their record.
    return found != m_items.end() && found->second.item.status != DKUploadDataProviderUploadStatusItem::done;
}

bool DKUploadDataProvider::isUploadInProgressAtRootPath(const std::string& folder) const
{
    MutexLock lock(m_mutex);
    for (const auto& [itemKey, record] : m_items)
        // Any upload below the folder that is not done yet, whichever comes first in the map.
        if (hasPrefixPath(record.item.file.path, folder) && record.item.status != DKUploadDataProviderUploadStatusItem::done)
            return true;
    return false;
}

std::vector<upload::FileDTO> DKUploadDataProvider::filesToUpload() const
{
    MutexLock lock(m_mutex);
    std::vector<upload::FileDTO> files;
    // Only each path's item is listed, failed ones included; a version waiting behind it is not.
    for (const auto& [itemKey, record] : m_items)
        files.push_back(record.item.file);
    return files;
}

std::vector<upload::FileDTO> DKUploadDataProvider::uploadsInFolder(const std::string& folder) const
{
    auto folderComponents = CloudPath::components(folder);
    MutexLock lock(m_mutex);
    std::vector<upload::FileDTO> files;
    for (const auto& [itemKey, record] : m_items) {
        const auto& item = record.item;
        if (item.status == DKUploadDataProviderUploadStatusItem::done)
            continue;
        auto itemComponents = CloudPath::components(item.file.path);
        // Exactly one component more means directly inside: for "/Docs", "/Docs/a.txt" passes and
        // "/Docs/x/a.txt" does not.
        if (itemComponents.size() == folderComponents.size() + 1 && hasPrefixPath(item.file.path, folder))
            files.push_back(item.file);
    }
    return files;
}

DKListing DKUploadDataProvider::uploadsListingForPath(const std::string& folder, const std::string& userName) const
{
    MetadataItemSet items;
    // The loop works on copies, so m_mutex is not held while the listing is built.
    for (const auto& file : uploadsInFolder(folder)) {
        FileSystemItem item(file.path, file.groupId, file.entryId, "", FileSystemItemType::file, userName);
        item.setModificationDate(file.modificationDate);
        // An unknown or negative size is left unset; cast to unsigned, -1 would become an enormous
        // size.
        if (file.size && *file.size >= 0)
            item.setSize(static_cast<std::uint64_t>(*file.size));
        items.insert(std::move(item));
    }
    return DKListing(folder, std::move(items), std::nullopt);
}
