// The service's base domain, which completes a bare domain name ("acme" -> "acme.<base>"). The main
// bundle's "OrvaneDomain" key overrides the built-in default.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Thread-safe: all methods (the shared instance is made once, safely against concurrent first use).
class OrvaneDomain {
public:
    // The service's public base domain when the bundle does not name one.
    static constexpr const char* kDefaultBaseDomain = "orvane.com";

    static const OrvaneDomain& shared();
    // From a bundle information dictionary: its "OrvaneDomain" text when present and not empty.
    static OrvaneDomain fromBundleInfo(const nlohmann::json& bundleInfo);
    explicit OrvaneDomain(std::string domain);

    const std::string& domain() const { return m_domain; }
    // An empty text unchanged; a text with exactly one non-empty dot-separated piece becomes that piece,
    // a dot and the base domain; anything else unchanged (nothing trimmed or lower-cased).
    std::string completedDomain(const std::string& text) const;
    // The text category of the older code: the text completed by the shared instance.
    static std::string autocompletingDomain(const std::string& text);

private:
    // Set once in the constructor.
    const std::string m_domain;
};
