// Helpers the step handlers share: whether a login goes through single sign-on, and the single-sign-on
// transaction a login waits on.
#pragma once

#include <string>

#include "Components/Authentication/Model/LoginContext.h"
#include "Platform/Identifiers/UUIDString.h"

namespace loginsteps {
inline bool isSingleSignOn(const Username& username, const std::optional<Domain>& domain)
{
    return username.kind == Username::Kind::ssoProvided || (domain && domain->isSingleSignOnRequired());
}

// The single-sign-on transaction of a login, made when the login first asks for single sign-on.
inline std::string transactionIdFor(LoginContext& context)
{
    if (auto existing = context.singleSignOnTransactionId())
        return *existing;
    std::string transactionId = makeUUIDString();
    context.setSingleSignOnTransactionId(transactionId);
    return transactionId;
}
}  // namespace loginsteps
