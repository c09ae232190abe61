/*
 * Turns one chunk and the file's details into a POST request. All endpoint and header work happens
 * in chunkFields, because the base class needs the finished fields before the members of this
 * class exist; the constructor then keeps the path and the chunk file to send as body.
 */
#include "FileSystem/Transfers/Upload/ChunkedUploadRequest.h"

namespace {
BaseRequest::Fields chunkFields(const std::optional<std::string>& previousEntryId, const std::string& path,
                                const std::optional<std::string>& lastModified, std::optional<std::int64_t> fileSize,
                                const upload::ChunkDTO& chunk)
{
    BaseRequest::Fields fields;
    // The path is appended without a separator, so it must begin with a slash: "/Docs/a.txt" gives
    // "/api/v1/fs-content-chunked/Docs/a.txt".
    fields.endpoint = ChunkedUploadRequest::kEndpoint + path;
    fields.method = HTTPMethod::post;
    fields.encoding = ParameterEncoding::url;
    fields.timeout = std::chrono::seconds(300);
    fields.vortiqSupported = true;
    HeaderMap& headers = fields.headers;
    headers["Accept"] = "application/json, application/vnd.orvane.error+json;v=1";
    headers["X-Orvane-Chunk-Num"] = std::to_string(chunk.number);
    headers["X-Orvane-Chunk-Sha512-Checksum"] = chunk.checksum;
    // Optional values leave their header out entirely instead of sending it empty. An empty
    // previous entry id is treated like a missing one.
    if (chunk.uploadId)
        headers["X-Orvane-Upload-Id"] = *chunk.uploadId;
    if (chunk.isLast)
        headers["X-Orvane-Last-Chunk"] = "true";
    if (lastModified)
        headers["Last-Modified"] = *lastModified;
    if (previousEntryId && !previousEntryId->empty())
        headers["X-Orvane-Previous-EntryId"] = *previousEntryId;
    // Both headers carry the same number, the size of the whole file rather than of this chunk.
    if (fileSize) {
        headers["X-Orvane-Chunk-Upload-Size"] = std::to_string(*fileSize);
        headers["X-Orvane-Original-File-Plain-Size"] = std::to_string(*fileSize);
    }
    return fields;
}
}  // namespace

ChunkedUploadRequest::ChunkedUploadRequest(const std::optional<std::string>& previousEntryId, const std::string& path,
                                           const std::optional<std::string>& lastModified,
                                           std::optional<std::int64_t> fileSize, const upload::ChunkDTO& chunk)
    : BaseRequest("ChunkedUploadRequest", chunkFields(previousEntryId, path, lastModified, fileSize, chunk)),
      m_path(path), m_uploadData{std::filesystem::path(chunk.path), std::nullopt}
{
}
