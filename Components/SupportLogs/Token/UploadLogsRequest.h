// The request to the support-log service that uploads the log archive; the body is streamed from the
// archive file.
#pragma once

#include <filesystem>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class UploadLogsRequest final : public BaseRequest, public OVUploadRequest {
public:
    static constexpr const char* kEndpoint = "/uploadClientLog";

    // POST of the file at logPath; contentLength is its size in bytes as decimal text, lastModified its
    // modification time as HTTP-date text.
    UploadLogsRequest(const std::filesystem::path& logPath, const std::string& contentLength,
                      const std::string& lastModified);

    const UploadData& uploadData() const override { return m_uploadData; }

private:
    // Set once in the constructor.
    const UploadData m_uploadData;
};

using OVUploadLogsRequest = UploadLogsRequest;
