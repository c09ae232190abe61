// What the rest of the daemon asks of the metadata database: writes in one transaction each, reads of
// one item and of one folder's children. Paths are compared without regard to letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileSystem/Metadata/MetadataReader.h"
#include "FileSystem/Metadata/MetadataUsageContext.h"

// What one folder listing changes in the database, stored together: either all of it is there afterwards or
// none of it, so that whatever remembers the listing (its ETag) can rely on the rows being there.
struct MetadataListingChanges {
    // Folders whose name changed only in letter case: stored path, then the listed path. A folder whose new
    // parent has no row (the root's children) keeps its stored path; its row is replaced by `items` all the
    // same.
    std::vector<std::pair<std::string, std::string>> renamedFolders;
    // Folders whose entry id changed: the new id, then the old one (their children follow).
    std::vector<std::pair<std::string, std::string>> changedEntryIds;
    // Written with the replace flag, after the renames and entry-id changes: `items`, and the items of
    // `listedItems` when given (a listing's own set, not copied; it must outlive the call). A path in both
    // is written as `listedItems` has it.
    MetadataItemSet items;
    const MetadataItemSet* listedItems = nullptr;
    // Files the cloud no longer lists, deleted last.
    std::vector<FileSystemItem> lostFiles;
    // The folder's rows as the caller read them before working out these changes, and the storage's
    // writeCount() taken before that read; none: unknown. While no write came between that read and this
    // one (and nothing is renamed or re-parented), an item that a read of its row already answers in every
    // field is not written again: a folder listed anew after a start rewrites only what changed. The set
    // must outlive the call.
    const MetadataItemSet* readRows = nullptr;
    std::uint64_t readRowsWriteCount = 0;
};

// Thread-safe: all methods. Reads run in parallel; a write excludes every other call for its transaction.
// Every failure is an Error of an "OrvaneDriveFS.*" domain; nothing is written partially.
class MetadataStorage {
public:
    using Context = std::optional<MetadataUsageContext>;
    virtual ~MetadataStorage() = default;

    virtual Status insertItems(const std::vector<FileSystemItem>& items, bool replace, Context context = {}) = 0;
    virtual Status insertItemsSet(const MetadataItemSet& items, bool replace, Context context = {}) = 0;
    virtual Status insertItem(const FileSystemItem& item, bool replace, Context context = {}) = 0;
    // What the cloud holds now, which no caller can refuse or take back (the entry id of a file's new version
    // heard at its upload's end): inserted, replacing, as insertItem does. One the disk refuses answers that
    // error and is kept by a storage that can: written again, in order, before every later write and read,
    // and every few seconds until it lands. A storage that cannot keep it only answers the error.
    virtual Status insertLearnedItem(const FileSystemItem& item, Context context = {}) { return insertItem(item, true, context); }
    virtual Status deleteItems(const std::vector<FileSystemItem>& items, Context context = {}) = 0;
    // A folder with everything below it.
    virtual Status deleteItem(const FileSystemItem& item, Context context = {}) = 0;
    // A path without a row: success, nothing changes.
    virtual Status deleteItemAtPath(const std::string& path, Context context = {}) = 0;
    virtual Status move(const std::string& sourcePath, const std::string& destinationPath, Context context = {}) = 0;
    // The children of the folder whose entry id was `oldEntryId` now name `newEntryId` as their parent.
    virtual Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId, Context context = {}) = 0;
    // All the changes of one listing in one transaction, in the order of the structure's fields.
    virtual Status storeListing(const MetadataListingChanges& changes, Context context = {}) = 0;

    // No row: "OrvaneDriveFS.MetadataStorageError" 0, "File at <path> not found".
    virtual Expected<FileSystemItem> itemAtPath(const std::string& path, Context context = {}) = 0;
    virtual Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path, Context context = {}) = 0;
    virtual Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId, Context context = {}) = 0;

    // How many write transactions have begun so far (failed ones too): equal counts before and after a
    // read mean no write came between.
    virtual std::uint64_t writeCount() const = 0;

    // True when the look-up finds an item; every error, "not found" included, is false.
    bool itemExistsAtPath(const std::string& path, Context context = {}) { return itemAtPath(path, context).has_value(); }
};

// The rest of the daemon's single way to the metadata database.
using OVMetadataStorageBridge = MetadataStorage;
