// A sign-in domain of the service: display name, address, workgroup and, where the organisation uses
// single sign-on, the address of its sign-on page. Made by decoding the service's JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type; thread-safe as a value.
struct Domain {
    static constexpr const char* kErrorDomain = "com.orvane.login.domain.coding";

    std::string name;       // "workgroupDisplayName"
    std::string url;        // "workgroupUrl", usually without a scheme
    std::string workgroup;  // "workgroupName"
    std::optional<std::string> singleSignOnUrl;  // "_self" -> "linkedResources" -> "sso" -> "url"

    // url when it has "://", else "https://" + url.
    std::string normalizedUrl() const;
    bool isSingleSignOnRequired() const { return singleSignOnUrl.has_value(); }
    // The text before the first dot of url (all of it without a dot).
    std::string subdomainOnly() const;
    // url without its first label (empty without a dot).
    std::string domainOnly() const;

    // Fails when one of the three texts is missing or not a text; a broken sign-on path only leaves
    // singleSignOnUrl empty.
    static Expected<Domain> decode(const nlohmann::json& json);
    static Expected<std::vector<Domain>> decodeList(const nlohmann::json& json);
    nlohmann::json encode() const;

    bool operator==(const Domain&) const = default;
};
