// The value of the "Authorization" header of the service's requests. It carries the access token: never
// log it.
#pragma once

#include <optional>
#include <string>

// Stateless; thread-safe.
class HttpHeader {
public:
    // "OAUTH oauth_token=<token>,oauth_version=2.0"; an absent token leaves the empty text in its place.
    static std::string authHeaderWithToken(const std::optional<std::string>& accessToken);
};
