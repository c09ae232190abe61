#include "Components/SupportLogs/Token/UploadLogsRequest.h"

namespace {
BaseRequest::Fields uploadFields(const std::string& contentLength, const std::string& lastModified)
{
    BaseRequest::Fields fields;
    fields.endpoint = UploadLogsRequest::kEndpoint;
    fields.headers = {{"Last-Modified", lastModified},
                      {"Content-Length", contentLength},
                      {"Content-Type", "application/octet-stream"}};
    fields.method = HTTPMethod::post;
    fields.encoding = ParameterEncoding::json;
    fields.timeout = std::chrono::seconds(60);
    fields.vortiqSupported = true;
    return fields;
}
}

UploadLogsRequest::UploadLogsRequest(const std::filesystem::path& logPath, const std::string& contentLength,
                                     const std::string& lastModified)
    : BaseRequest("UploadLogsRequest", uploadFields(contentLength, lastModified)),
      m_uploadData(UploadData{logPath, std::nullopt})
{
}
