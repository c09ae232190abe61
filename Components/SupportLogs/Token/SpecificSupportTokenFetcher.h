// Fetches a support token for one given drive (the service pulls that drive's logs). No second attempt:
// a failed request or an undecodable reply is the result.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Components/SupportLogs/Token/SupportTokenFetcherProtocol.h"

// Thread-safe: no mutable state. A pending request holds the drive, so the fetcher may go away meanwhile.
class SpecificSupportTokenFetcher final : public SupportTokenFetcherProtocol {
public:
    SpecificSupportTokenFetcher(std::shared_ptr<const Drive> drive, std::shared_ptr<OVBackendProvider> backendProvider);

    void fetchSupportToken(Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<const Drive> m_drive;
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
