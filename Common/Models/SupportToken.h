// The credential that the cloud issues for one device to upload logs to the support-log service, with the
// user's name and e-mail address and the service's base address. It is only ever decoded, never encoded,
// and its access token never goes into a log.
#pragma once

#include <string>

#include "Platform/Error.h"

// Immutable value; thread-safe: all methods.
class SupportToken {
public:
    SupportToken(std::string username, std::string email, std::string domain, std::string accessToken);

    // Decodes the cloud's reply: "clientUserName", "clientUserEmail", "domain" and "access_token" are all
    // required texts (names compare with case); other keys are ignored. Fails with a "DecodingError".
    static Expected<SupportToken> decode(const std::string& body);

    const std::string& username() const { return m_username; }
    const std::string& email() const { return m_email; }
    // The base address of the support-log service, as text.
    const std::string& domain() const { return m_domain; }
    const std::string& accessToken() const { return m_accessToken; }

private:
    // Set once in the constructor.
    std::string m_username;
    std::string m_email;
    std::string m_domain;
    std::string m_accessToken;
};

using DKSupportToken = SupportToken;
