// Fetches the metadata of one file directly from the service and turns the answer into an OrvaneDriveFile
// record; the file system uses it while opening a file to learn whether a newer version exists.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Database/OrvaneDriveFile.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: all methods. Made for one use; holds no state besides the backend.
class OVFileMetadata {
public:
    explicit OVFileMetadata(std::shared_ptr<OVBackendService> backend);

    // Blocks until the service answers (the answer arrives on the backend's own thread). None unless the
    // status is 200 with a JSON object.
    std::optional<OrvaneDriveFile> fileFromMetadataForPath(const std::string& path);
    // "id" -> group id, "entryId", "size", "lastModifiedTimestamp" (ms) / 1000, and the path in NFC.
    static std::optional<OrvaneDriveFile> serverResponseMetadataCallbackForFile(const std::string& path,
                                                                                 const std::string& body);

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
};
