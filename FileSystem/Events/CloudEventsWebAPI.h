// The event calls over the daemon's storage web API: each is one request sent through the backend.
#pragma once

#include "FileSystem/Events/REDEventServiceAPI.h"
#include "FileSystem/Metadata/Providers/CFSWebAPI.h"

// Thread-safe: all methods. The backend's callbacks must run on another thread than the caller's.
class CloudEventsWebAPI final : public REDEventServiceAPI {
public:
    static constexpr const char* kErrorDomain = "com.orvane.networking";

    // `webAPI` must outlive this object.
    explicit CloudEventsWebAPI(CFSWebAPI& webAPI);

    std::optional<nlohmann::json> getEventServiceUrl() override;
    Expected<nlohmann::json> requestEventInfo(std::int64_t fromEventId, std::int64_t toEventId,
                                              const std::string& workgroupId) override;

private:
    // Set once in the constructor.
    CFSWebAPI& m_webAPI;
};
