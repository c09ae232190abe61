// The daemon's registry of storage APIs: an ordered list of them, and every storage call handed to the
// API that serves its path (the first whose canServePath answers yes). The daemon registers one CFSWebAPI
// at mount; the providers, the file-system manager and the delete manager call the registry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. The list is read and replaced whole under m_mutex; calls run outside it.
class OrvaneWebAPI final : public StorageWebAPI {
public:
    static constexpr const char* kErrorDomain = "com.orvane.networking";
    // The error of a call no registered API takes.
    static constexpr int kNoStorageApi = -1;

    // Appends; an API added while calls run is seen by the calls that start after.
    void addStorageApi(std::shared_ptr<StorageWebAPI> api);

    // The first API that serves the path; none when no API does.
    std::shared_ptr<StorageWebAPI> getApiForPath(const std::string& path) const;

    // Whether some registered API serves the path.
    bool canServePath(const std::string& path) const override;
    // The serving API's answer; none (and `error` untouched) when no API serves the path.
    std::optional<CFSWebAPIResponse> listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                std::optional<Error>& error) override;
    std::optional<nlohmann::json> checkIfAuthorized(const std::string& user, const std::string& path,
                                                    bool& itemExists, std::optional<Error>& error) override;
    // Every API but the last is asked in order and the first that serves both paths moves; else the last
    // API does (one API moves without being asked). False with no API.
    bool moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error) override;
    // The first API's answer; with no API a response without status carrying kNoStorageApi.
    CFSWebAPIResponse deleteItemAtPath(const std::string& path) override;
    CFSWebAPIResponse createFolderAtPath(const std::string& path) override;
    // The first API's listings; nothing with no API.
    void cancelListingTasks() override;
    // The note of the API that serves the folder (none: not stalled, nothing noted).
    bool isStalledFolder(const std::string& folder) override;
    void noteStalledFolder(const std::string& folder) override;

private:
    std::shared_ptr<const std::vector<std::shared_ptr<StorageWebAPI>>> storageApis() const;
    static CFSWebAPIResponse unserved(const std::string& path);

    mutable Mutex m_mutex;
    // Guarded by m_mutex: the registered APIs in order, replaced whole by addStorageApi.
    std::shared_ptr<const std::vector<std::shared_ptr<StorageWebAPI>>> m_storageApis GUARDED_BY(m_mutex) =
        std::make_shared<const std::vector<std::shared_ptr<StorageWebAPI>>>();
};
