#include "Components/SupportLogs/Token/AnySupportTokenFetcher.h"

#include "Components/SupportLogs/Token/SupportTokenRequest.h"

Error SupportTokenError::noDrives()
{
    return Error::make(kDomain, static_cast<int>(Code::noDrives), "No authorized drive to fetch support token for");
}

AnySupportTokenFetcher::AnySupportTokenFetcher(std::shared_ptr<OVDrivesProvider> drivesProvider,
                                               std::shared_ptr<OVBackendProvider> backendProvider)
    : m_drivesProvider(std::move(drivesProvider)), m_backendProvider(std::move(backendProvider))
{
}

void AnySupportTokenFetcher::fetchSupportToken(Completion completion)
{
    tryDrives(m_drivesProvider->configuredDrives(), 0, std::move(completion));
}

void AnySupportTokenFetcher::tryDrives(std::vector<std::shared_ptr<const Drive>> drives, size_t next,
                                       Completion completion)
{
    while (next < drives.size() && !drives[next])
        ++next;
    if (next >= drives.size()) {
        completion(makeUnexpected(SupportTokenError::noDrives()));
        return;
    }
    std::shared_ptr<const Drive> drive = drives[next];
    auto backend = m_backendProvider->backendForDrive(*drive);
    if (!backend) {
        tryDrives(std::move(drives), next + 1, std::move(completion));
        return;
    }
    auto shared = std::make_shared<std::vector<std::shared_ptr<const Drive>>>(std::move(drives));
    std::weak_ptr<AnySupportTokenFetcher> weakSelf = weak_from_this();
    backend->metadata(
        std::make_shared<SupportTokenRequest>(drive->deviceID),
        [weakSelf, shared, next, drive, completion](Bytes data, ResponsePtr) {
            auto self = weakSelf.lock();
            if (!self) {
                completion(makeUnexpected(SupportTokenError::noDrives()));
                return;
            }
            auto token = SupportToken::decode(data);
            if (!token) {
                self->tryDrives(std::move(*shared), next + 1, completion);
                return;
            }
            completion(SupportMetadata{drive, std::move(*token)});
        },
        [weakSelf, shared, next, completion](BackendError, ResponsePtr) {
            auto self = weakSelf.lock();
            if (!self) {
                completion(makeUnexpected(SupportTokenError::noDrives()));
                return;
            }
            self->tryDrives(std::move(*shared), next + 1, completion);
        });
}
