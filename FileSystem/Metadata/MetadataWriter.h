// What changes the metadata database: insert (with or without replacing), move (a folder with its
// descendants), re-parent the children of a folder whose entry id changed, delete (a folder with its
// descendants).
#pragma once

#include <string>

#include "Common/Models/FileSystemItem.h"
#include "Platform/Error.h"

// Thread-safe: no; used only inside the storage's write lock and transaction.
class MetadataWriter {
public:
    virtual ~MetadataWriter() = default;
    // Without `replace` an existing row for the path stays and the call still succeeds.
    virtual Status insertItem(const FileSystemItem& item, bool replace) = 0;
    // Fails with "OrvaneDriveFS.MetadataStorageError" 0 when the destination's parent folder has no row.
    virtual Status moveItem(const FileSystemItem& item, const std::string& destinationPath) = 0;
    virtual Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId) = 0;
    virtual Status deleteItem(const FileSystemItem& item) = 0;
};
