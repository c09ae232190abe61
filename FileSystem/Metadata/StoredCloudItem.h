// Whether the drive's metadata records an item the cloud holds at a path. The names that the unwanted-item
// rules keep local (temporary, lock and system files) are the programs' own files only while the cloud
// holds no item of that name: a file uploaded from elsewhere as "notes.part", or a cloud folder renamed to
// ".hidden-sub", is the cloud's and is served, edited, renamed and removed as any cloud item is.
#pragma once

#include <string>

#include "Common/Models/FileSystemItem.h"
#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"
#include "FileSystem/Metadata/MetadataStorage.h"

// A stored folder, or a stored file with the cloud's entry id (a file made here that the cloud has not
// taken yet has none). An item removed here whose delete is pending (`deleted`, when given, marks it) is
// gone from the drive already, so that a program may make its own temporary file under the name again.
inline bool isStoredCloudItem(MetadataStorage& storage, const std::string& path, DKPathDeleteContainerProtocol* deleted)
{
    auto item = storage.itemAtPath(path, MetadataUsageContext::other);
    if (!item)
        return false;
    if (item->type() != FileSystemItemType::folder && item->entryID().empty())
        return false;
    return !deleted || !deleted->isPathMarkedDeleted(path);
}
