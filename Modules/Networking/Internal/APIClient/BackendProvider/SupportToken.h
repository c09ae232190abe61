// The support-log service's token for one device: the user's name and e-mail address, the service's base
// address and the credential for it. The access token is a secret: nothing prints or logs it.
#pragma once

#include <string>

// Immutable value; thread-safe.
class SupportToken {
public:
    SupportToken(std::string username, std::string email, std::string domain, std::string accessToken)
        : m_username(std::move(username)), m_email(std::move(email)), m_domain(std::move(domain)), m_accessToken(std::move(accessToken))
    {
    }

    const std::string& username() const { return m_username; }
    const std::string& email() const { return m_email; }
    // The base address of the support-log service, as URL text.
    const std::string& domain() const { return m_domain; }
    const std::string& accessToken() const { return m_accessToken; }

private:
    std::string m_username;
    std::string m_email;
    std::string m_domain;
    std::string m_accessToken;
};

using DKSupportToken = SupportToken;
