// What the listing provider tells the file system about a merged cloud listing.
#pragma once

#include <nlohmann/json.hpp>

#include "FileSystem/Metadata/MetadataReader.h"
#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"

class DKListingDataProvider;

// Called on the thread of the listing that produced the event.
class ListingDataProviderDelegate {
public:
    virtual ~ListingDataProviderDelegate() = default;
    // A file entry of the listing that carries "locked".
    virtual void didDiscoverLockInfo(DKListingDataProvider& provider, const nlohmann::json& fileData,
                                     const std::string& path) = 0;
    // Stored files the cloud no longer lists (already deleted from the storage).
    virtual void didLoseFiles(DKListingDataProvider& provider, const MetadataItemSet& files) = 0;
    // Stored folders the cloud no longer lists (still in the storage).
    virtual void didLoseDirectories(DKListingDataProvider& provider, const MetadataItemSet& folders) = 0;
    // Listed files whose entry id differs from the stored one.
    virtual void didUpdateFiles(DKListingDataProvider& provider, const MetadataItemSet& files, const std::string& path) = 0;
};

// Which files are open on the volume (an open file keeps its stored metadata in listings).
class OVFileHandleProvider {
public:
    virtual ~OVFileHandleProvider() = default;
    virtual bool isFileOpenedWithPath(const std::string& path) = 0;
};
