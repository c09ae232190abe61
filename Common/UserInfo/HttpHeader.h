// Builds the client's User-Agent text and the OAuth authorization header value (which carries the
// access token: never log it).
#pragma once

#include <optional>
#include <string>

// Immutable after construction: thread-safe.
class HttpHeader {
public:
    // The values of this process: the application version, the system's version ("VERSION_ID" of
    // /etc/os-release), the machine architecture label and the locale from the environment.
    HttpHeader();
    HttpHeader(std::string applicationVersion, std::string osxVersion, std::string osxArchitecture,
               std::optional<std::string> locale);

    // The User-Agent; true gives the form handed to the sync engine.
    std::string httpHeaderWithDSSupport(bool dsSupport) const;
    // "OAUTH oauth_token=<token>,oauth_version=2.0"; an absent token leaves the empty text in its place.
    static std::string authHeaderWithToken(const std::optional<std::string>& accessToken);
    // "64bit (Intel)" for x86_64, "64bit (ARM)" for arm64/aarch64, else "32bit".
    static std::string architectureLabel(const std::string& machine);

    const std::string& applicationVersion() const { return m_applicationVersion; }

private:
    std::string m_applicationVersion;
    std::string m_osxVersion;
    std::string m_osxArchitecture;
    std::optional<std::string> m_locale;
};
