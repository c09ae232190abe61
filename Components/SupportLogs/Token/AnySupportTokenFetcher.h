// Fetches a support token from the first configured drive whose device gets one: each drive is asked
// once, in the provider's order; when none succeeds the result is SupportTokenError::noDrives.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Components/SupportLogs/Token/SupportTokenFetcherProtocol.h"

struct SupportTokenError {
    static constexpr const char* kDomain = "SupportTokenError";
    enum class Code : int { noDrives = 0 };

    // "No authorized drive to fetch support token for"
    static Error noDrives();
};

// Made with std::make_shared (pending requests hold it weakly: a released fetcher answers noDrives).
// Thread-safe: no mutable state; completions run on the backend's callback threads.
class AnySupportTokenFetcher final : public SupportTokenFetcherProtocol,
                                     public std::enable_shared_from_this<AnySupportTokenFetcher> {
public:
    AnySupportTokenFetcher(std::shared_ptr<OVDrivesProvider> drivesProvider,
                           std::shared_ptr<OVBackendProvider> backendProvider);

    void fetchSupportToken(Completion completion) override;

private:
    void tryDrives(std::vector<std::shared_ptr<const Drive>> drives, size_t next, Completion completion);

    // Set once in the constructor.
    const std::shared_ptr<OVDrivesProvider> m_drivesProvider;
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
