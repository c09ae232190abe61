// Fetches the partner-integration definitions of a drive's user from the cloud. Only a 200 answer whose
// body is a JSON object counts as definitions: anything else is an error, so the definitions kept so far
// (the filter and the co-editing preferences built from them) stay.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

class OVBackendProvider;

// Thread-safe: all methods. The completion runs once, where the backend delivers.
class DKPartnerIntegrationsFetcher {
public:
    static constexpr const char* kErrorDomain = "com.orvane.fetchers.integrations";
    // Exactly one of the two is present.
    using Completion = std::function<void(std::optional<nlohmann::json> definitions, std::optional<Error> error)>;

    explicit DKPartnerIntegrationsFetcher(std::shared_ptr<OVBackendProvider> backendProvider);
    // A drive without a user id fails at once (code -1); an answer that is not a 200 JSON object with -2.
    void fetchIntegrationsForDrive(const Drive& drive, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
