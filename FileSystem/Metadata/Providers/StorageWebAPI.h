// The storage calls the daemon's providers need of the service: folder listing with ETag, the
// permission check, move, delete and folder creation. Every call blocks its thread until the answer.
#pragma once

#include <optional>
#include <string>

#include "FileSystem/Metadata/Providers/CFSWebAPIResponse.h"

// Thread-safe: all methods; called from file-system threads, many at once.
class StorageWebAPI {
public:
    virtual ~StorageWebAPI() = default;

    // Whether this API takes calls about the path (a registry hands each call to the first that does).
    virtual bool canServePath(const std::string& path) const = 0;

    // `eTag` in: the folder's last known ETag (none or empty: none sent); out: the new one after a 200
    // that carries one. Answers the response for 200 (with body) and 304 (without body); none otherwise,
    // with `error` set: a 403 gives "com.orvane.networking" 403 with the service's message.
    virtual std::optional<CFSWebAPIResponse> listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                        std::optional<Error>& error) = 0;
    // The permission body for a folder (also on errors); `itemExists` false after a 404.
    virtual std::optional<nlohmann::json> checkIfAuthorized(const std::string& user, const std::string& path,
                                                            bool& itemExists, std::optional<Error>& error) = 0;
    virtual bool moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error) = 0;
    virtual CFSWebAPIResponse deleteItemAtPath(const std::string& path) = 0;
    virtual CFSWebAPIResponse createFolderAtPath(const std::string& path) = 0;
    // Cancels the running listings; each ends through its own call with the transport's error.
    virtual void cancelListingTasks() = 0;

    // Whether a file-system call's request about the folder went unanswered a moment ago: the calls the
    // kernel queued behind that call (it holds the folder's lock meanwhile) then ask the stalled service
    // nothing about the folder. False here: an API that keeps no such note.
    virtual bool isStalledFolder(const std::string& folder)
    {
        (void)folder;
        return false;
    }
    // A file-system call's question about the folder that went elsewhere than this API (the lock state of
    // one of its files, a read of one) went unanswered: note it as one of this API's own requests.
    virtual void noteStalledFolder(const std::string& folder) { (void)folder; }
};
