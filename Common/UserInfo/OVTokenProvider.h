// What the networking code asks for the "Authorization" header of a request.
#pragma once

#include <string>

// Interface; implementations say their thread-safety.
class OVTokenProvider {
public:
    virtual ~OVTokenProvider() = default;
    // The complete header value (a secret: never logged).
    virtual std::string authenticationToken() const = 0;
};
