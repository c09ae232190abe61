#include "Components/SupportLogs/Pipeline/SupportLogsUploader.h"

#include <ctime>

#include "Components/SupportLogs/Token/UploadLogsRequest.h"

Error SupportLogsUploaderError::noSuchFile()
{
    return Error::make(kDomain, static_cast<int>(Code::noSuchFile), "The log file to upload does not exist");
}

SupportLogsUploader::SupportLogsUploader(std::shared_ptr<OVBackendProvider> backendProvider,
                                         std::shared_ptr<DKFileManagerProtocol> fileManager)
    : m_backendProvider(std::move(backendProvider)), m_fileManager(std::move(fileManager))
{
}

std::string SupportLogsUploader::httpDate(std::chrono::system_clock::time_point time)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday % 7], parts.tm_mday,
                  kMonths[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

void SupportLogsUploader::upload(const std::filesystem::path& filePath, const SupportMetadata& metadata,
                                 Completion completion)
{
    auto backend = m_backendProvider->supportBackendForDrive(*metadata.drive, metadata.token);
    auto attributes = m_fileManager->attributesOfItemAtPath(filePath);
    if (!attributes || !attributes->modificationDate || !attributes->size) {
        completion(std::nullopt, SupportLogsUploaderError::noSuchFile());
        return;
    }
    if (!backend) {
        completion(std::nullopt, Error::make(SupportLogsUploaderError::kDomain, -1, "No support backend for the drive"));
        return;
    }
    auto request = std::make_shared<UploadLogsRequest>(filePath, std::to_string(*attributes->size),
                                                       httpDate(*attributes->modificationDate));
    backend->upload(
        request, [](TransferProgress) {},
        [completion](Bytes data, ResponsePtr) {
            auto location = SupportLogsLocation::decode(data);
            if (!location) {
                completion(std::nullopt, std::move(location).error());
                return;
            }
            completion(std::move(*location), std::nullopt);
        },
        [completion](BackendError error, ResponsePtr) { completion(std::nullopt, error.toError()); });
}
