#include "FileSystem/Metadata/Providers/OVFileMetadata.h"

#include <future>

#include "Common/Unicode/Unicode.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

OVFileMetadata::OVFileMetadata(std::shared_ptr<OVBackendService> backend) : m_backend(std::move(backend)) {}

std::optional<OrvaneDriveFile> OVFileMetadata::fileFromMetadataForPath(const std::string& path)
{
    struct Answer {
        int status = 0;
        std::string body;
    };
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    auto task = m_backend->metadata(
        std::make_shared<FileMetadataRequest>(path, ItemType::file),
        [promise](Bytes data, ResponsePtr response) {
            promise->set_value({response && response->isHTTP ? response->statusCode : 0, std::string(data.begin(), data.end())});
        },
        [promise](BackendError, ResponsePtr response) {
            promise->set_value({response && response->isHTTP ? response->statusCode : 0, {}});
        });
    if (!task)
        return std::nullopt;
    auto answer = answered.get();
    if (answer.status != 200)
        return std::nullopt;
    return serverResponseMetadataCallbackForFile(path, answer.body);
}

std::optional<OrvaneDriveFile> OVFileMetadata::serverResponseMetadataCallbackForFile(const std::string& path,
                                                                                     const std::string& body)
{
    if (body.empty())
        return std::nullopt;
    auto object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    OrvaneDriveFile file;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto found = object.find(key);
        if (found == object.end())
            return std::nullopt;
        return found->is_string() ? found->get<std::string>() : found->dump();
    };
    file.m_groupID = text("id");
    file.m_entryID = text("entryId");
    if (auto size = object.find("size"); size != object.end() && size->is_number())
        file.m_size = size->get<std::int64_t>();
    if (auto modified = object.find("lastModifiedTimestamp"); modified != object.end() && modified->is_number())
        file.m_modifiedDate = modified->get<double>() / 1000.0;
    file.m_path = Unicode::precomposed(path);
    return file;
}
