#include "Common/Models/SupportToken.h"

#include "Common/Models/SupportJSONDecoding.h"

SupportToken::SupportToken(std::string username, std::string email, std::string domain, std::string accessToken)
    : m_username(std::move(username)), m_email(std::move(email)), m_domain(std::move(domain)),
      m_accessToken(std::move(accessToken))
{
}

Expected<SupportToken> SupportToken::decode(const std::string& body)
{
    auto object = TRY(SupportJSONDecoding::object(body, "SupportToken"));
    auto username = TRY(SupportJSONDecoding::requiredText(object, "clientUserName", "SupportToken"));
    auto email = TRY(SupportJSONDecoding::requiredText(object, "clientUserEmail", "SupportToken"));
    auto domain = TRY(SupportJSONDecoding::requiredText(object, "domain", "SupportToken"));
    auto accessToken = TRY(SupportJSONDecoding::requiredText(object, "access_token", "SupportToken"));
    return SupportToken(std::move(username), std::move(email), std::move(domain), std::move(accessToken));
}
