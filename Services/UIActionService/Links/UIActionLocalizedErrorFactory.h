// The errors of failed share, view-in-cloud and partner-integration requests, whose descriptions the user
// reads in the failure alerts. Each kind has its own domain; code -1. Note the two address keys: "url"
// for please-try-again, "urlString" for item-not-available.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"

// Stateless. Thread-safe: all methods.
class UIActionLocalizedErrorFactory {
public:
    static constexpr const char* kShareDomain = "com.orvane.uiactions.share";
    static constexpr const char* kViewInCloudDomain = "com.orvane.uiactions.viewInCloud";
    static constexpr const char* kPartnerIntegrationDomain = "com.orvane.uiactions.partnerIntegration";

    // "Please try again later."; "httpResponseStatusCode" 0 without a response.
    static Error localizedErrorPleaseTryAgain(const char* domain, const URLResponse* response,
                                              const std::optional<std::string>& url);
    // "This file or folder isn't available yet."
    static Error localizedErrorItemNotAvailable(const char* domain, const URLResponse* response,
                                                const std::optional<std::string>& url);
};
