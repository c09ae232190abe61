// Step constructors and step equality.
#include "Components/Authentication/Model/LoginStep.h"

LoginStep LoginStep::usernameStep(std::optional<Username> username)
{
    return {.kind = Kind::username, .username = std::move(username)};
}
LoginStep LoginStep::domainStep(Username username, std::optional<std::string> domainUrl)
{
    return {.kind = Kind::domain, .username = std::move(username), .domainUrl = std::move(domainUrl)};
}
LoginStep LoginStep::chooseDomain(Username username, std::vector<Domain> domains)
{
    return {.kind = Kind::chooseDomain, .username = std::move(username), .domains = std::move(domains)};
}
LoginStep LoginStep::sso(Domain domain, std::string deviceId, Username username)
{
    return {.kind = Kind::sso, .username = std::move(username), .domain = std::move(domain), .deviceId = std::move(deviceId)};
}
LoginStep LoginStep::password(Username username, std::string domainName, std::string domainUrl)
{
    return {.kind = Kind::password, .username = std::move(username), .domainUrl = std::move(domainUrl),
            .domainName = std::move(domainName)};
}
LoginStep LoginStep::tfa(Domain domain, std::string authCode)
{
    return {.kind = Kind::tfa, .domain = std::move(domain), .authCode = std::move(authCode)};
}
LoginStep LoginStep::forgotPassword(Username username, std::string domainName, std::string domainUrl)
{
    return {.kind = Kind::forgotPassword, .username = std::move(username), .domainUrl = std::move(domainUrl),
            .domainName = std::move(domainName)};
}
LoginStep LoginStep::completed(Username username, std::string domainName, LoginMode loginMode)
{
    return {.kind = Kind::completed, .username = std::move(username), .domainName = std::move(domainName),
            .loginMode = loginMode};
}

std::string toString(LoginStep::Kind kind)
{
    switch (kind) {
    case LoginStep::Kind::username: return "username";
    case LoginStep::Kind::domain: return "domain";
    case LoginStep::Kind::chooseDomain: return "chooseDomain";
    case LoginStep::Kind::sso: return "sso";
    case LoginStep::Kind::password: return "password";
    case LoginStep::Kind::tfa: return "tfa";
    case LoginStep::Kind::forgotPassword: return "forgotPassword";
    case LoginStep::Kind::completed: return "completed";
    }
    return "unknown";
}

bool stepsEqual(const std::optional<LoginStep>& left, const std::optional<LoginStep>& right)
{
    if ((left && left->kind == LoginStep::Kind::forgotPassword) || (right && right->kind == LoginStep::Kind::forgotPassword))
        return false;
    if (!left || !right)
        return !left && !right;
    return left->kind == right->kind;
}
