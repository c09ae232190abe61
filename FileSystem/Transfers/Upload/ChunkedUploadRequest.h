// One piece of a chunked upload: POST "/api/v1/fs-content-chunked" followed by the cloud path, the chunk
// file as body and the chunk headers (number, checksum, session, last flag, sizes). It modifies the file,
// so the lock-token middleware adds the token of a file this client has locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"
#include "Upload/UploadTransferObjects.h"

class ChunkedUploadRequest final : public BaseRequest, public OVUploadRequest, public FileModificationRequest {
public:
    static constexpr const char* kEndpoint = "/api/v1/fs-content-chunked";

    // The values are sent as given: the engine passes the upload id after the first reply, the size with
    // the first chunk, the previous entry id and the last-modified text with the last one.
    ChunkedUploadRequest(const std::optional<std::string>& previousEntryId, const std::string& path,
                         const std::optional<std::string>& lastModified, std::optional<std::int64_t> fileSize,
                         const upload::ChunkDTO& chunk);

    const UploadData& uploadData() const override { return m_uploadData; }
    const std::string& path() const override { return m_path; }

private:
    // Set once in the constructor.
    std::string m_path;
    UploadData m_uploadData;
};
