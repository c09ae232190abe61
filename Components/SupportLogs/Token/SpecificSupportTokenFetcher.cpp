#include "Components/SupportLogs/Token/SpecificSupportTokenFetcher.h"

#include "Components/SupportLogs/Token/SupportTokenRequest.h"

SpecificSupportTokenFetcher::SpecificSupportTokenFetcher(std::shared_ptr<const Drive> drive,
                                                         std::shared_ptr<OVBackendProvider> backendProvider)
    : m_drive(std::move(drive)), m_backendProvider(std::move(backendProvider))
{
}

void SpecificSupportTokenFetcher::fetchSupportToken(Completion completion)
{
    auto backend = m_backendProvider->backendForDrive(*m_drive);
    if (!backend) {
        completion(makeUnexpected(Error::make("SupportTokenError", -1, "No backend for the drive")));
        return;
    }
    std::shared_ptr<const Drive> drive = m_drive;
    backend->metadata(
        std::make_shared<SupportTokenRequest>(drive->deviceID),
        [drive, completion](Bytes data, ResponsePtr) {
            auto token = SupportToken::decode(data);
            if (!token) {
                completion(makeUnexpected(std::move(token).error()));
                return;
            }
            completion(SupportMetadata{drive, std::move(*token)});
        },
        [completion](BackendError error, ResponsePtr) { completion(makeUnexpected(error.toError())); });
}
