// Fetches the metadata of one file directly from the service, through the retrying file-metadata requester
// the requester factory hands out, and turns the answer into an OrvaneDriveFile record; the file system
// uses it while opening a file to learn whether a newer version exists.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Database/OrvaneDriveFile.h"
#include "FileSystem/Transfers/OVFileLockRequester.h"

// Thread-safe: all methods. Made for one use; holds no state besides the factory.
class OVFileMetadata {
public:
    explicit OVFileMetadata(std::shared_ptr<const OVRequesterFactory> requesterFactory);

    // What one look-up came to.
    struct Lookup {
        bool answered = false;                // the requester's completion came (any status) in time
        std::optional<OrvaneDriveFile> file;  // a 200 answer with a JSON object
    };

    // Blocks until the requester's completion (its retries included; the completion arrives on another
    // thread). None unless the status is 200 with a JSON object.
    std::optional<OrvaneDriveFile> fileFromMetadataForPath(const std::string& path);
    // The same, waiting no longer than `limit`, which each attempt's request also takes as its time-out.
    // A look-up not answered by then is given up: its requester goes, and its retries with it.
    Lookup fileFromMetadataForPath(const std::string& path, std::chrono::duration<double> limit);
    // The same without waiting: `completion` gets the look-up once the requester's completion came (its
    // retries included, each attempt waiting `timeout` for the service), on the requester's threads (at once on the
    // calling thread without a factory). The requester lives until then, whatever happens to the caller.
    using Completion = std::function<void(const Lookup& lookup)>;
    void fileFromMetadataForPath(const std::string& path, std::chrono::duration<double> timeout, Completion completion);
    // "id" -> group id, "entryId", "size", "lastModifiedTimestamp" (ms) / 1000, and the path in NFC; none
    // unless the body is a JSON object. The status is the caller's to judge.
    static std::optional<OrvaneDriveFile> serverResponseMetadataCallbackForFile(const std::string& path,
                                                                                 const std::string& body);
    static std::optional<OrvaneDriveFile> serverResponseMetadataCallbackForFile(const std::string& path,
                                                                                 const OVResponseObject& response);

private:
    Lookup lookUp(const std::string& path, std::optional<std::chrono::duration<double>> limit);
    static Lookup lookupOf(const std::string& path, const OVResponseObject& response);

    // Set once in the constructor.
    const std::shared_ptr<const OVRequesterFactory> m_requesterFactory;
};
