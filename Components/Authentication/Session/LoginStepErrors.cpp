// Wording of the step handlers' errors.
#include "Components/Authentication/Session/LoginStepErrors.h"

#include "Components/Strings/GenericStrings.h"
#include "Components/Authentication/Strings/LoginStrings.h"

namespace {
std::string ownDescription(const std::optional<Error>& error) { return error ? error->localizedDescription() : std::string(); }

// The words of a data-check error inside a user-name validation failure.
std::string dataCheckText(const DataCheckError& error)
{
    using Kind = DataCheckError::Kind;
    switch (error.kind) {
    case Kind::response:
        if (isUnacceptableStatus(error.response, 404))
            return LoginStrings::incorrectUsername();
        return error.response ? error.response->description() : std::string();
    case Kind::invalidHost: return LoginStrings::incorrectDomain();
    case Kind::insecureHost: return LoginStrings::insecureDomain();
    case Kind::connection: return GenericStrings::noConnection();
    case Kind::unknown:
    case Kind::parsing: return ownDescription(error.error);
    }
    return {};
}
}  // namespace

Error LoginStepErrors::make(const char* domain, int code, const std::string& text)
{
    return Error::make(domain, code, text, {{Error::kLocalizedDescriptionKey, text}});
}

Error LoginStepErrors::invalidUsername() { return make(kValidationUsernameDomain, 0, LoginStrings::invalidUsername()); }
Error LoginStepErrors::invalidDomain() { return make(kValidationDomainDomain, 0, LoginStrings::invalidDomain()); }
Error LoginStepErrors::noMatchingDomain() { return make(kDomainsStepDomain, 1, LoginStrings::noMatchingDomains()); }

Error LoginStepErrors::fetchingError(const DomainsError& error)
{
    using Kind = DomainsError::Kind;
    std::string text;
    switch (error.kind) {
    case Kind::response:
        text = isUnacceptableStatus(error.response, 404) ? LoginStrings::noMatchingDomains()
               : error.response                          ? error.response->description()
                                                         : std::string();
        break;
    case Kind::parsing: text = LoginStrings::incorrectResponse(); break;
    case Kind::connection: text = GenericStrings::noConnection(); break;
    case Kind::unknown: text = ownDescription(error.error); break;
    }
    return make(kDomainsStepDomain, 0, text);
}

Error LoginStepErrors::noMatchingUsername() { return make(kValidateUserAndDomainDomain, 2, LoginStrings::incorrectUsername()); }

Error LoginStepErrors::dataCheckError(const DataCheckError& error)
{
    return make(kValidateUserAndDomainDomain, 0, dataCheckText(error));
}

Error LoginStepErrors::dataCheck(const DataCheckError& error)
{
    return make(kDataCheckDomain, static_cast<int>(error.kind), dataCheckText(error));
}

Error LoginStepErrors::fetchingAuthCode(const AuthorizationError& error)
{
    using Kind = AuthorizationError::Kind;
    std::string text;
    switch (error.kind) {
    case Kind::connection: text = GenericStrings::noConnection(); break;
    case Kind::invalidPassword: text = LoginStrings::incorrectPassword(); break;
    case Kind::response:
        text = isUnacceptableStatus(error.response, 401) ? LoginStrings::incorrectPassword()
               : error.response                          ? error.response->description()
                                                         : std::string();
        break;
    case Kind::serviceAccount: text = LoginStrings::serviceAccount(); break;
    case Kind::accountLocked: text = LoginStrings::accountLocked(error.text); break;
    case Kind::denied: text = error.text; break;
    case Kind::unknown: text = ownDescription(error.error); break;
    }
    return make(kCheckPasswordDomain, static_cast<int>(error.kind), text);
}

Error LoginStepErrors::fetchingAccessToken(const TokenError& error)
{
    using Kind = TokenError::Kind;
    std::string text;
    switch (error.kind) {
    case Kind::connection: text = GenericStrings::noConnection(); break;
    case Kind::response:
        text = isUnacceptableStatus(error.response, 401) ? LoginStrings::incorrectPassword()
               : error.response                          ? error.response->description()
                                                         : std::string();
        break;
    case Kind::denied: text = error.text; break;
    case Kind::unknown:
    case Kind::parsing: text = ownDescription(error.error); break;
    case Kind::tfaRequired: break;
    }
    return make(kFetchAuthTokenDomain, static_cast<int>(error.kind), text);
}
