// Resolves the domain: typed for plain and single-sign-on names, looked up for e-mail addresses.
#include "Components/Authentication/Session/StepHandlers/DomainStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"

DomainStepHandler::DomainStepHandler(std::shared_ptr<DomainsRequesterProtocol> domainsRequester)
    : m_domainsRequester(std::move(domainsRequester))
{
}

void DomainStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    if (!username || context->domain())
        return next();
    auto input = context->inputDomainUrl();
    switch (username->kind) {
    case Username::Kind::plain:
        if (input)
            return next();
        return completion(LoginStep::domainStep(*username, std::nullopt), std::nullopt);
    case Username::Kind::ssoProvided:
        if (!input)
            return completion(LoginStep::domainStep(*username, std::nullopt), std::nullopt);
        context->setDomain(Domain{.name = "", .url = *input, .workgroup = ""});
        return next();
    case Username::Kind::email:
        break;
    }
    m_domainsRequester->domains(username->text, [context, username = *username, input, next, completion](
                                                    std::expected<std::vector<Domain>, DomainsError> result) {
        if (!result)
            return completion(LoginStep::usernameStep(username), LoginStepErrors::fetchingError(result.error()));
        const std::vector<Domain>& domains = *result;
        if (input) {
            for (const auto& domain : domains)
                if (domain.url == *input) {
                    context->setDomain(domain);
                    return next();
                }
            return completion(LoginStep::chooseDomain(username, domains), std::nullopt);
        }
        if (domains.size() >= 2)
            return completion(LoginStep::chooseDomain(username, domains), std::nullopt);
        if (domains.size() == 1) {
            context->setDomain(domains.front());
            return next();
        }
        completion(LoginStep::usernameStep(username), LoginStepErrors::noMatchingDomain());
    });
}
